/*
 * Holds the process's one drop state word and tests it for stopping.
 */
#include "drop_state.h"

std::atomic<int32_t> g_nDropState{DROP_IDLE};

bool DropStopping() { return g_nDropState.load() == DROP_STOPPING; }
