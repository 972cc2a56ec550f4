// Reading a folder's names on the POSIX side.
#pragma once

#include <string>
#include <vector>

#include "os.h"

namespace os {

// Appends every name in the folder that fd leads to ("." and ".." among
// them) to names, and when kinds is given, what each is as listed; fd
// stays open. False when the listing broke off, with the names read until
// then.
bool ReadFolder(int fd, const char* path, std::vector<std::string>* names, Error* error,
                std::vector<EntryKind>* kinds = nullptr);

}  // namespace os
