// The block a copy's bytes pass through where the system does not copy them
// itself, on both sides: made for each copy when it is first needed and let
// go with it, so nothing outlives the copy (a thread's own block would stay
// until the thread ends, the main thread's past the process's last copy).
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace os {

class CopyBlock {
 public:
  static constexpr size_t kSize = 64 * 1024;

  // The block, made on the first call; nullptr when no memory is left.
  char* get() {
    if (!bytes_) bytes_.reset(new (std::nothrow) char[kSize]);
    return bytes_.get();
  }

 private:
  std::unique_ptr<char[]> bytes_;
};

}  // namespace os
