// File systems known to drop flushes, found by the mount table's type of
// the mount a path's device is on.
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "at_path.h"
#include "os.h"

namespace os {
namespace {

// FUSE types (as the mount table gives them) whose daemons answer a flush
// without writing anything out.
const char* const kDroppingFlushes[] = {"fuse.fusefat"};

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The mount table escapes blanks and the like as \ooo.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
        IsOctal(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

}  // namespace

bool DropsFlushes(const char* path, std::string* mountPoint, std::string* kind) {
#if defined(__linux__)
  struct stat st;
  if (StatPath(path, &st) != 0) return false;
  char device[32];
  std::snprintf(device, sizeof device, "%u:%u", major(st.st_dev), minor(st.st_dev));
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  // "id parent major:minor root mount-point options [optional...] - type source ..."
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, point, word;
    if (!(fields >> id >> parent >> numbers >> root >> point) || numbers != device) continue;
    while (fields >> word && word != "-") {
    }
    std::string type;
    if (!(fields >> type)) continue;
    for (const char* dropping : kDroppingFlushes) {
      if (type != dropping) continue;
      *mountPoint = Unescaped(point);
      *kind = type.compare(0, 5, "fuse.") == 0 ? type.substr(5) : type;
      return true;
    }
  }
#else
  (void)path;
  (void)mountPoint;
  (void)kind;
#endif
  return false;
}

}  // namespace os
