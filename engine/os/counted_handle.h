// A handle held by a copy in flight, counted in CopyHandlesInUse for as long
// as it is open: the count follows from who owns what, never kept by hand.
#pragma once

#include <cstddef>
#include <utility>

namespace os {

// Adds delta to the count of handles that copies in flight hold.
void CountCopyHandles(int delta);

// Handle is a side's movable owner (a descriptor, a HANDLE) with ok() and
// Reset(), which a move leaves empty.
template <class Handle>
class CountedHandle {
 public:
  CountedHandle() = default;
  explicit CountedHandle(Handle handle) : handle_(std::move(handle)) {
    if (handle_.ok()) CountCopyHandles(1);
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
    CountCopyHandles(-1);
  }

 private:
  Handle handle_;
};

}  // namespace os
