#include "ansi_path.h"

#include <cstddef>

#include "os.h"

namespace ansi_path {
namespace {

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
  const char* dot = nullptr;
  const char* p = path;
  for (; *p; p = NextChar(p)) {
    if (IsSeparator(*p)) {
      dot = nullptr;
    } else if (*p == '.') {
      dot = p;
    }
  }
  return dot ? dot : p;
}

const char* FileName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; p = NextChar(p)) {
    if (IsSeparator(*p)) name = p + 1;
  }
  return name;
}

}  // namespace ansi_path
