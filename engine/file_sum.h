// A file's SHA-256, read through the seam in the blocks a copy reads.
#pragma once

#include <string>

#include "os.h"

// The sum of the file at path, in lower-case hex, of every byte it had when
// opened; false, *error filled, when it can't be read to its end.
bool SumOfFile(const char* path, std::string* hex, os::Error* error = nullptr);

// The same for a file open in source: every byte it had when opened.
bool SumOfSource(os::SourceFile& source, std::string* hex, os::Error* error = nullptr, const char* path = "the file");
