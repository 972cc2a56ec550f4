// Reading a box payload that is held in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

// A cursor over a box payload held in memory; every take is bounds-checked
// and a failed one leaves ok() false for good.
class Cursor {
 public:
  Cursor(const unsigned char* data, size_t length) : data_(data), length_(length) {}
  bool ok() const { return ok_; }
  size_t position() const { return position_; }
  void Seek(size_t position) {
    if (position > length_) ok_ = false;
    if (ok_) position_ = position;
  }
  const unsigned char* Take(size_t size) {
    if (!ok_ || size > length_ - position_) {
      ok_ = false;
      return nullptr;
    }
    const unsigned char* p = data_ + position_;
    position_ += size;
    return p;
  }
  // A big-endian number of size bytes: 0, 1, 2, 4 or 8.
  uint64_t Number(size_t size) {
    const unsigned char* p = Take(size);
    uint64_t value = 0;
    for (size_t i = 0; p && i < size; ++i) value = (value << 8) | p[i];
    return value;
  }

 private:
  const unsigned char* data_;
  size_t length_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace media
