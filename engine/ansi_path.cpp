#include "ansi_path.h"

#include <cstddef>

#include "os.h"

namespace ansi_path {
namespace {

constexpr size_t kPartLimit = 260;

// Steps over one character: two bytes for a lead byte that has a trail byte
// behind it, else one. A lead byte right before the terminator is one byte,
// so the scan never runs past the end.
const char* NextChar(const char* p) {
  if (os::IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') return p + 2;
  return p + 1;
}

}  // namespace

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

const char* FindLast(const char* path, char c) {
  const char* found = nullptr;
  for (const char* p = path; *p; p = NextChar(p)) {
    if (*p == c) found = p;
  }
  return found;
}

const char* Extension(const char* path) {
  const char* start = path;
#ifdef _WIN32
  if (path[0] != '\0' && path[1] == ':') start = path + 2;  // the drive
#endif
  const char* nameStart = start;
  const char* dot = nullptr;
  const char* p = start;
  for (; *p; p = NextChar(p)) {
    if (IsSeparator(*p)) {
      nameStart = p + 1;
      dot = nullptr;
    } else if (*p == '.') {
      dot = p;
    }
  }
  const char* end = p;
  const char* nameEnd = dot ? dot : end;
  if (static_cast<size_t>(nameStart - start) >= kPartLimit ||
      static_cast<size_t>(nameEnd - nameStart) >= kPartLimit ||
      static_cast<size_t>(end - nameEnd) >= kPartLimit) {
    return end;
  }
  return dot ? dot : end;
}

}  // namespace ansi_path
