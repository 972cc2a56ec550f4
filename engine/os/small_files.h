// Small files the engine keeps beside the photos (a day folder's sums):
// read whole, written so that a reader finds either what stood before or
// the whole new text, and put on disk before the call answers.
#pragma once

#include <string>

#include "os.h"

namespace os {

// Reads the file at path whole into *bytes, while others may be writing
// it. A missing file answers true with *exists false and no bytes.
bool ReadSmallFile(const char* path, std::string* bytes, bool* exists, Error* error = nullptr);

// Appends bytes to the file at path, made if missing (hidden, on Windows,
// where a leading dot hides nothing), and puts them and the file's name
// on disk. A write that fails is taken back to the file's length before
// it; where one cut short by a kill or a power cut left the file without
// a last line break, one is written first, so that a torn line never
// takes the next one with it.
bool AppendDurably(const char* path, const std::string& bytes, Error* error = nullptr);

// Puts bytes under name in folder, replacing what stood there in one
// step: written under a temporary name, put on disk, renamed over the old
// file, and the new name put on disk. A name a period begins is hidden on
// Windows too.
bool ReplaceDurably(const char* folder, const char* name, const std::string& bytes, Error* error = nullptr);

// Removes the file at path; a file already gone is no failure.
bool RemoveFile(const char* path, Error* error = nullptr);

}  // namespace os
