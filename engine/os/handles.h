// The handles that copies in flight hold: each held by an owner that counts
// itself, so the count (CopyHandlesInUse) follows from who owns what, never
// kept by hand. Each side's handles.cpp answers the count and the budget
// (CopyHandleBudget, os.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace os {

inline std::atomic<size_t> copyHandlesInFlight{0};

// Handle is a side's movable owner (a descriptor, a HANDLE) with ok() and
// Reset(), which a move leaves empty.
template <class Handle>
class CountedHandle {
 public:
  CountedHandle() = default;
  explicit CountedHandle(Handle handle) : handle_(std::move(handle)) {
    if (handle_.ok()) ++copyHandlesInFlight;
  }
  ~CountedHandle() { Reset(); }
  CountedHandle(CountedHandle&& other) noexcept : handle_(std::move(other.handle_)) {}
  CountedHandle& operator=(CountedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::move(other.handle_);
    }
    return *this;
  }

  bool ok() const { return handle_.ok(); }
  const Handle& handle() const { return handle_; }
  void Reset() {
    if (!handle_.ok()) return;
    handle_.Reset();
    --copyHandlesInFlight;
  }

 private:
  Handle handle_;
};

}  // namespace os
