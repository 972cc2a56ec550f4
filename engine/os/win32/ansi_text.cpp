#include "ansi_text.h"

#include <windows.h>

namespace os {

bool ToAnsiExact(const wchar_t* wide, char* out, size_t size) {
  // A UTF-8 code page holds every character but takes neither flag.
  const bool utf8 = GetACP() == CP_UTF8;
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, wide, -1, out,
                              static_cast<int>(size), nullptr, utf8 ? nullptr : &usedDefault);
  return n > 0 && !usedDefault;
}

}  // namespace os
