/*
 * Turns a Win32 error code into an Error with a kind callers can branch on, the context with its
 * path, and the system's own words. Codes without a kind of their own become kOther but keep their
 * text.
 */
#include "errors.h"

#include <cstdio>

#include "path_text.h"

namespace os {
namespace {

ErrorKind KindOf(DWORD err) {
  switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ErrorKind::kDiskFull;
    case ERROR_WRITE_PROTECT: return ErrorKind::kReadOnly;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return ErrorKind::kExists;
    default: return ErrorKind::kOther;
  }
}

// The system's message for err in the paths' text, without its closing
// period and line break.
std::string Describe(DWORD err) {
  wchar_t text[256];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err, 0, text,
                           static_cast<DWORD>(sizeof text / sizeof text[0]), nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.')) --n;
  // Reached when the system has no message for the code or the message does not fit the buffer;
  // the number is then shown instead, as in "system error 1234".
  if (n == 0) {
    char number[32];
    std::snprintf(number, sizeof number, "system error %lu", static_cast<unsigned long>(err));
    return number;
  }
  text[n] = L'\0';
  return ShownTextFromWide(text);
}

}  // namespace

Error SystemError(DWORD err, const char* context, const char* path) {
  std::string what = context;
  if (path) what.append(1, ' ').append(path);
  return Error(KindOf(err), std::move(what), Describe(err));
}

}  // namespace os
