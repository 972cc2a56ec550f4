// Reading paths in the ANSI code page, where a double-byte character's trail
// byte may have the value of '\\' or '.' and is still not a separator or a
// period. Both scans walk the path forward, character by character.
#pragma once

namespace ansi_path {

// True for the characters that separate folders on this platform.
bool IsSeparator(char c);

// The last occurrence of the single-byte character c in path, or nullptr.
const char* FindLast(const char* path, char c);

// The extension of path, with its leading period: from the last period
// that no separator follows, to the end. Empty (a pointer to the path's
// terminator) when there is none. Read whole at any length: a path too long
// for the system is refused before anything is read from it.
const char* Extension(const char* path);

// The file's own name: what follows the last separator of path.
const char* FileName(const char* path);

}  // namespace ansi_path
