/*
 * Read copies from what View returns, so caching and bounds are settled in View, except for empty
 * reads. A miss moves the single block to begin at the requested offset.
 */
#include "block_reader.h"

#include <cstring>
#include <new>

namespace media {

BlockReader::BlockReader(MediaSource& source) : source_(source), size_(source.Size()) {}

bool BlockReader::Read(uint64_t offset, void* buffer, size_t size) {
  // An empty read loads nothing and succeeds even at offset == size_.
  if (size == 0) return Within(offset, size, 0, size_);
  const unsigned char* bytes = View(offset, size);
  if (!bytes) return false;
  std::memcpy(buffer, bytes, size);
  return true;
}

const unsigned char* BlockReader::View(uint64_t offset, size_t size) {
  if (size > kBlockSize || !Within(offset, size, 0, size_)) return nullptr;
  if (!Within(offset, size, blockStart_, blockStart_ + blockLength_)) {
    if (!block_) {
      block_.reset(new (std::nothrow) unsigned char[kBlockSize]);
      if (!block_) return nullptr;
    }
    uint64_t left = size_ - offset;
    size_t length = left < kBlockSize ? static_cast<size_t>(left) : kBlockSize;
    // Emptied first, since a failed read may leave the buffer partly overwritten.
    blockLength_ = 0;
    if (!source_.ReadAt(offset, block_.get(), length)) return nullptr;
    blockStart_ = offset;
    blockLength_ = length;
  }
  return block_.get() + (offset - blockStart_);
}

}  // namespace media
