// Names compared in any letter case, as the file systems of cards and
// phones compare them: ASCII letters are folded, a double-byte character of
// the ANSI code page never is.
#pragma once

#include <string>

std::string FoldedName(const char* name);

// The name before its extension (its last period on), folded.
std::string FoldedStem(const char* name);
