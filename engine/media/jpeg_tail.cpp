#include "jpeg_tail.h"

#include <memory>
#include <new>

#include "block_reader.h"
#include "jpeg_stream_scan.h"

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

bool JpegStreamEndsInside(MediaSource& source) {
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kBlockSize]);
  if (!block) return false;
  const uint64_t size = source.Size();
  JpegScan scan;
  for (uint64_t at = 0; at < size && !scan.Settled(); at += kBlockSize) {
    const size_t length = size - at < kBlockSize ? static_cast<size_t>(size - at) : kBlockSize;
    if (!source.ReadAt(at, block.get(), length)) return false;
    scan.Feed(block.get(), length);
  }
  return scan.Shape() != JpegShape::kWhole;
}

}  // namespace media
