/*
 * Copies text into buffers the caller supplies, cutting it to fit and ending it with a NUL; a size
 * of zero returns false with the buffer untouched.
 */
#include "fw_strings.h"

#include <climits>
#include <cstring>

namespace fw {

bool CopyString(char* szDest, size_t nSize, const char* lpszSource) {
  if (nSize == 0) return false;
  size_t n = std::strlen(lpszSource);
  bool bFits = n < nSize;
  if (!bFits) n = nSize - 1;
  std::memcpy(szDest, lpszSource, n);
  szDest[n] = '\0';
  return bFits;
}

bool LoadResourceString(UINT nID, char* szBuffer, size_t nSize) {
  if (nSize == 0) return false;
  // LoadStringA takes an int, so a larger size is clamped instead of turning negative.
  int nMax = nSize > INT_MAX ? INT_MAX : static_cast<int>(nSize);
  int n = ::LoadStringA(::GetModuleHandleA(nullptr), nID, szBuffer, nMax);
  if (n <= 0) {
    szBuffer[0] = '\0';
    return false;
  }
  return true;
}

bool ExtractSubString(const char* lpszFull, int nIndex, char* szBuffer, size_t nSize) {
  if (nSize == 0) return false;
  szBuffer[0] = '\0';
  const char* p = lpszFull;
  for (int i = 0; i < nIndex; ++i) {
    p = std::strchr(p, '\n');
    if (p == nullptr) return false;
    ++p;
  }
  const char* end = std::strchr(p, '\n');
  size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
  // A cut piece still returns true, unlike in CopyString: with nSize 4, "abcdef" gives "abc".
  if (n >= nSize) n = nSize - 1;
  std::memcpy(szBuffer, p, n);
  szBuffer[n] = '\0';
  return true;
}

}  // namespace fw
