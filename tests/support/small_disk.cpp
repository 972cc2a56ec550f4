#include "small_disk.h"

#include <cstdlib>

#include "os.h"
#include "temp_dir.h"

namespace testing_support {

std::string SmallDisk() {
  const char* mount = std::getenv("ZORVANE_SMALL_DISK");
  std::string disk = mount ? mount : "";
#ifdef _WIN32
  // A Unix path is turned into its Wine form: /mnt/disk becomes Z:\mnt\disk.
  if (!disk.empty() && disk[0] == '/') {
    for (char& c : disk) c = c == '/' ? '\\' : c;
    disk = "Z:" + disk;
  }
#endif
  // A folder without the small-disk entry counts as no disk.
  return !disk.empty() && os::PathExists(JoinPath(disk, "small-disk").c_str()) ? disk : "";
}

}  // namespace testing_support
