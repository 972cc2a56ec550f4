// Bounded string helpers over fixed buffers.
#pragma once

#include <windows.h>

#include <cstddef>

namespace fw {

// String resource nID of the program into szBuffer; an empty string and
// false when there is none.
bool LoadResourceString(UINT nID, char* szBuffer, size_t nSize);

// Substring nIndex of a '\n'-separated text into szBuffer; an empty string
// and false when the text has fewer substrings.
bool ExtractSubString(const char* lpszFull, int nIndex, char* szBuffer, size_t nSize);

// Bounded copy that always terminates; false when the source was cut.
bool CopyString(char* szDest, size_t nSize, const char* lpszSource);

}  // namespace fw
