#include "block_reader.h"

#include <cstring>
#include <new>

namespace media {

BlockReader::BlockReader(MediaSource& source) : source_(source), size_(source.Size()) {}

bool BlockReader::Read(uint64_t offset, void* buffer, size_t size) {
  if (size > kBlockSize || !Within(offset, size, 0, size_)) return false;
  if (size == 0) return true;
  if (!Within(offset, size, blockStart_, blockStart_ + blockLength_)) {
    if (!block_) {
      block_.reset(new (std::nothrow) unsigned char[kBlockSize]);
      if (!block_) return false;
    }
    uint64_t left = size_ - offset;
    size_t length = left < kBlockSize ? static_cast<size_t>(left) : kBlockSize;
    blockLength_ = 0;
    if (!source_.ReadAt(offset, block_.get(), length)) return false;
    blockStart_ = offset;
    blockLength_ = length;
  }
  std::memcpy(buffer, block_.get() + (offset - blockStart_), size);
  return true;
}

}  // namespace media
