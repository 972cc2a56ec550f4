// Windows flushes through every file system it mounts: none is known here
// to drop them.
#include "os.h"

namespace os {

bool DropsFlushes(const char*, DroppedFlushes*) { return false; }

}  // namespace os
