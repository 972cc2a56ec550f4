// Steps that each wait on a round trip to a share's server (a flush, a
// removal) taken several at once, so that their waits overlap.
#pragma once

#include <cstddef>
#include <functional>

namespace os {

// How many such steps are in flight at once where they overlap: on sshfs
// over 127.0.0.1 the flushes of a batch stop getting faster beyond about
// this many (docs/BENCHMARKS.md).
constexpr size_t kStepsInFlight = 8;

// Runs step(i) for every i below count, up to bound at once, and returns
// once all have. step must be safe to run beside itself.
void InFlight(size_t count, size_t bound, const std::function<void(size_t)>& step);

}  // namespace os
