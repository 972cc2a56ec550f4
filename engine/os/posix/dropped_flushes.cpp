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
// without putting anything on the storage, and the mount that would.
struct Dropping {
  const char* type;
  const char* instead;
  // It takes a rename that refuses to replace but looks before it renames:
  // two mounts of one share may both rename onto one name.
  bool renamesOnlyAfterLooking;
  // What else it does not promise, for the run to say.
  const char* caution;
};
const Dropping kDroppingFlushes[] = {
    {"fuse.fusefat", "the kernel's own vfat (mount -t vfat)", false, ""},
    // GNOME's smb:// places: no SMB flush reaches the server.
    {"fuse.gvfsd-fuse", "the kernel's SMB client (mount -t cifs)", true, ""},
    {"fuse.smbnetfs", "the kernel's SMB client (mount -t cifs)", false, ""},
    // Its write cache uploads a file after it is closed, not when flushed;
    // which cache mode a mount runs is not in the mount table.
    {"fuse.rclone", "the kernel's SMB client (mount -t cifs), or for a cloud remote, rclone copy", false,
     "it makes a file on the server only as it is closed, so no name it makes is exclusive across machines: "
     "file into this archive from one machine at a time"},
};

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

// The entry of the mount table of the mount path's device is on, of the
// kinds above.
const Dropping* FindDropping(const char* path, std::string* mountPoint) {
#if defined(__linux__)
  struct stat st;
  if (StatPath(path, &st) != 0) return nullptr;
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
    for (const Dropping& dropping : kDroppingFlushes) {
      if (type != dropping.type) continue;
      *mountPoint = Unescaped(point);
      return &dropping;
    }
  }
#else
  (void)path;
  (void)mountPoint;
#endif
  return nullptr;
}

}  // namespace

bool DropsFlushes(const char* path, DroppedFlushes* found) {
  const Dropping* dropping = FindDropping(path, &found->mountPoint);
  if (!dropping) return false;
  found->kind = std::string(dropping->type).substr(5);
  found->instead = dropping->instead;
  found->caution = dropping->caution;
  return true;
}

bool RenamesOnlyAfterLooking(const char* path) {
  std::string mountPoint;
  const Dropping* dropping = FindDropping(path, &mountPoint);
  return dropping && dropping->renamesOnlyAfterLooking;
}

}  // namespace os
