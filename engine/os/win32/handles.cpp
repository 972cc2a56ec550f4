// The copies' handles on the Win32 side: their count, and their budget, a
// fixed number of copies.
#include "handles.h"
#include "os.h"

namespace os {
namespace {

// Windows tells a process no limit on its handles that could be planned
// with, and under Wine every open file is also a descriptor of the Wine
// process, under a limit that Windows can't see. Copies are flushed one by
// one on this side anyway, so a small batch costs little: at most this many
// copies are held open at once.
constexpr size_t kCopyHandleBudget = 32;

}  // namespace

size_t CopyHandlesInUse() { return copyHandlesInFlight.load(); }

size_t CopyHandleBudget() { return kCopyHandleBudget; }

}  // namespace os
