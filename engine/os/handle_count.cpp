// The count of handles that copies in flight hold, kept by their owners
// (counted_handle.h) on both sides.
#include <atomic>

#include "counted_handle.h"
#include "os.h"

namespace os {
namespace {

std::atomic<size_t> copyHandles{0};

}  // namespace

void CountCopyHandles(int delta) {
  if (delta >= 0) {
    copyHandles += static_cast<size_t>(delta);
  } else {
    copyHandles -= static_cast<size_t>(-delta);
  }
}

size_t CopyHandlesInUse() { return copyHandles.load(); }

}  // namespace os
