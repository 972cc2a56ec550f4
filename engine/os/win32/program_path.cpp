// The program's own path on the Win32 side, exact in the paths' text.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "errors.h"
#include "test_settings.h"

namespace os {
namespace {

// The longest path the wide calls give.
constexpr DWORD kWidePathSize = 32768;

// GetModuleFileNameA cuts a long path and best-fits characters that the
// code page lacks: either names another folder. Take the wide path in the
// paths' text, exact or by its short form; empty when neither is. The
// program file does not move while it runs, so this is worked out once
// rather than for every path the engine builds.
const std::string& ExactProgramPath() {
  static const std::string path = [] {
    std::string exact;
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[kWidePathSize]);
    if (!wide) return exact;
    DWORD n = GetModuleFileNameW(nullptr, wide.get(), kWidePathSize);
    if (n == 0 || n >= kWidePathSize) return exact;
    if (!ExactPathText(wide.get(), &exact)) exact.clear();
    return exact;
  }();
  return path;
}

}  // namespace

bool GetProgramPath(char* buf, size_t size, Error* error) {
  if (size == 0) return Fail(error, SystemError(ERROR_INSUFFICIENT_BUFFER, "cannot name the program's path"));
  bool fits;
  if (TestProgramPath(buf, size, &fits)) {
    return fits || Fail(error, SystemError(ERROR_INSUFFICIENT_BUFFER, "cannot name the program's path"));
  }
  const std::string& path = ExactProgramPath();
  if (path.empty() || path.size() >= size) {
    buf[0] = '\0';
    return Fail(error, SystemError(path.empty() ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INSUFFICIENT_BUFFER,
                                   "cannot name the program's path"));
  }
  std::memcpy(buf, path.c_str(), path.size() + 1);
  return true;
}

std::string ZoneInfoFolder() {
  const std::string& program = ExactProgramPath();
  const size_t folder = program.find_last_of("\\/");
  return folder == std::string::npos ? "zoneinfo" : program.substr(0, folder + 1) + "zoneinfo";
}

}  // namespace os
