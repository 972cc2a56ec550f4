/*
 * Spreads steps over helper threads and the caller, each drawing its next index from one shared
 * counter.
 */
#include "in_flight.h"

#include <atomic>
#include <thread>
#include <vector>

namespace os {

void InFlight(size_t count, size_t bound, const std::function<void(size_t)>& step) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < count;) step(i);
  };
  std::vector<std::thread> helpers;
  const size_t threads = count < bound ? count : bound;
  // From 1, as the caller works too: count 3, bound 8 starts two helpers.
  for (size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (...) {
      break;  // no thread to be had: fewer at once
    }
  }
  work();
  // The helpers use this call's locals by reference, so none may outlive it.
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace os
