#include "errors.h"

#include <cstdio>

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

// The system's message for err, without its closing period and line break.
std::string Describe(DWORD err) {
  char text[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err, 0, text,
                           static_cast<DWORD>(sizeof text), nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
  if (n == 0) std::snprintf(text, sizeof text, "system error %lu", static_cast<unsigned long>(err));
  return n == 0 ? std::string(text) : std::string(text, n);
}

}  // namespace

Error SystemError(DWORD err, const char* context, const char* path) {
  std::string what = context;
  if (path) what.append(1, ' ').append(path);
  return Error(KindOf(err), std::move(what), Describe(err));
}

}  // namespace os
