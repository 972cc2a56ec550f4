// JPEG: the stream scan fed the whole file, block by block, up to its end
// of image; bytes behind it are not looked at.
#include <memory>
#include <new>

#include "block_reader.h"
#include "jpeg_stream_scan.h"
#include "structure_result.h"

namespace media {

Structure CheckJpegStructure(MediaSource& source) {
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kBlockSize]);
  uint64_t size = source.Size();
  if (!block) return Unreadable(0);
  JpegScan scan;
  for (uint64_t at = 0; at < size && !scan.Settled(); at += kBlockSize) {
    size_t length = size - at < kBlockSize ? static_cast<size_t>(size - at) : kBlockSize;
    if (!source.ReadAt(at, block.get(), length)) return Unreadable(at);
    scan.Feed(block.get(), length);
  }
  switch (scan.Shape()) {
    case JpegShape::kWhole: return WholeStructure();
    case JpegShape::kCutShort: return CutShort("no end-of-image marker", size);
    case JpegShape::kMalformed: break;
  }
  return Broken("JPEG structure breaks", scan.Offset());
}

}  // namespace media
