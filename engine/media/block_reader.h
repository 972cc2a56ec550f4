// What the readers read through: one block of at most 64 KiB of the source
// kept in memory, so that the headers, directories and boxes that lie near
// one another arrive in one read of the file, and no read is ever larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "media_source.h"

namespace media {

// The largest read a reader ever asks of a source.
constexpr size_t kBlockSize = 64 * 1024;

class BlockReader {
 public:
  explicit BlockReader(MediaSource& source);

  uint64_t Size() const { return size_; }

  // Copies size bytes (at most kBlockSize) at offset into buffer: from the
  // block when it holds them, else after reading the block that begins at
  // offset. False when they do not lie within the source or do not arrive.
  bool Read(uint64_t offset, void* buffer, size_t size);

  // The same bytes where they lie in the block, without a copy: valid until
  // the next call. Null where Read would answer false.
  const unsigned char* View(uint64_t offset, size_t size);

  // True when size bytes from offset lie within [start, end), computed
  // without overflow.
  static bool Within(uint64_t offset, uint64_t size, uint64_t start, uint64_t end) {
    return offset >= start && offset <= end && size <= end - offset;
  }

 private:
  MediaSource& source_;
  uint64_t size_;
  std::unique_ptr<unsigned char[]> block_;
  uint64_t blockStart_ = 0;
  size_t blockLength_ = 0;
};

// Numbers stored in either byte order.
inline uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t Be32(const unsigned char* p) {
  return (static_cast<uint32_t>(Be16(p)) << 16) | Be16(p + 2);
}
inline uint64_t Be64(const unsigned char* p) { return (static_cast<uint64_t>(Be32(p)) << 32) | Be32(p + 4); }
inline uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>((p[1] << 8) | p[0]); }
inline uint32_t Le32(const unsigned char* p) {
  return (static_cast<uint32_t>(Le16(p + 2)) << 16) | Le16(p);
}

}  // namespace media
