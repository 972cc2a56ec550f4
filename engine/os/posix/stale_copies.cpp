// Removing what killed copies left, on the POSIX side: only a file whose
// lock no live writer holds (temp_file_lock.h).
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "at_path.h"
#include "os.h"
#include "read_folder.h"
#include "temp_file_lock.h"

namespace os {

void RemoveStaleCopies(const char* folder) {
  Descriptor dir = OpenPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!dir.ok()) return;
  std::vector<std::string> names;
  ReadFolder(dir.get(), folder, &names, nullptr);
  for (const std::string& name : names) {
    if (!IsCopyTempName(name.c_str())) continue;
    Descriptor fd(openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.ok() && LockTempFile(dir.get(), name.c_str(), fd.get())) unlinkat(dir.get(), name.c_str(), 0);
  }
}

}  // namespace os
