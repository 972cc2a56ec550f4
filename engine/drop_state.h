// The drop state word shared by the window, the filing worker and the walker.
#pragma once

#include <atomic>
#include <cstdint>

enum : int32_t {
  DROP_IDLE = 0,       // no drop to file
  DROP_PENDING = 1,    // a drop is waiting or being filed
  DROP_STOPPING = -1,  // the worker is to end
};

// Read without a lock while another thread writes it, so one atomic integer.
extern std::atomic<int32_t> g_nDropState;

// True once the worker is to end: what the seam's waits on other runs are
// given to ask (os::StopQuery).
bool DropStopping();
