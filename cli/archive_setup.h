// Choosing and making the archive root before any filing starts.
#pragma once

#include <string>

// Names the archive root for the engine: the folder given with --archive
// (made if missing, one level: its parent must exist), or with nullptr the
// folder "photo" beside the program, as for the window. False, with a
// one-line message in *error, when no archive folder can be had there.
bool SetUpArchive(const char* archiveOption, std::string* error);
