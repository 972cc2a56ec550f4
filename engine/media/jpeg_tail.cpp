#include "jpeg_tail.h"

#include <memory>
#include <new>

#include "block_reader.h"

namespace media {

bool JpegCutShort(MediaSource& source) {
  const uint64_t size = source.Size();
  if (size < 4) return true;  // not even a start and an end of image
  const size_t length = size < kBlockSize ? static_cast<size_t>(size) : kBlockSize;
  std::unique_ptr<unsigned char[]> tail(new (std::nothrow) unsigned char[length]);
  if (!tail || !source.ReadAt(size - length, tail.get(), length)) return false;
  // The image's start of image, when the read reaches it, is no end.
  const size_t from = size == length ? 2 : 0;
  for (size_t i = length - 1; i > from; --i) {
    if (tail[i - 1] == 0xFF && tail[i] == 0xD9) return false;
  }
  return true;
}

}  // namespace media
