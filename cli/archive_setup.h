// Choosing the archive root before anything is filed or checked.
#pragma once

#include <string>

enum class ArchiveUse {
  kFile,    // filing: the root is made if missing (one level: its parent must exist)
  kDryRun,  // deciding only: nothing is made, but what a real run would refuse is refused
  kVerify,  // checking: the root must be there already
};

// Names the archive root for the engine: the folder given with --archive,
// or with nullptr the platform's default (console::DefaultArchive), and
// gives its full path in *root. False, with a one-line message in *error,
// when no archive folder can be had there for that use.
bool SetUpArchive(const char* archiveOption, ArchiveUse use, std::string* root, std::string* error);
