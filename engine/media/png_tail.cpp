#include "png_tail.h"

#include <cstring>

#include "crc32.h"

namespace media {

namespace {

constexpr size_t kChunkOverhead = 12;  // length, type, CRC
// Each CRC runs over up to a block; a block strewn with "eXIf" patterns
// whose lengths all chain to IEND must not cost a CRC each. Past these the
// walk answers.
constexpr int kMaxCrcChecks = 8;

// True when the chunks from at on lie within tail and end with an IEND of
// length 0 that ends where tail ends.
bool ChainsToIend(const unsigned char* tail, size_t size, size_t at) {
  while (at <= size && size - at >= kChunkOverhead) {
    uint32_t length = Be32(tail + at);
    if (length > size - at - kChunkOverhead) return false;
    if (std::memcmp(tail + at + 4, "IEND", 4) == 0) return length == 0 && at + kChunkOverhead == size;
    at += kChunkOverhead + length;
  }
  return false;
}

}  // namespace

bool FindExifBeforeIend(BlockReader& reader, uint64_t notBefore, PngChunk* exif) {
  size_t size = reader.Size() < kBlockSize ? static_cast<size_t>(reader.Size()) : kBlockSize;
  uint64_t tailStart = reader.Size() - size;
  // One read, the same the walk would make of the last block.
  const unsigned char* tail = reader.View(tailStart, size);
  if (!tail || size < 2 * kChunkOverhead) return false;
  size_t first = notBefore > tailStart ? static_cast<size_t>(notBefore - tailStart) : 0;
  int crcChecks = 0;
  // The last candidate can stand no later than just before IEND.
  for (size_t at = size - 2 * kChunkOverhead + 1; at-- > first;) {
    if (std::memcmp(tail + at + 4, "eXIf", 4) != 0) continue;
    uint32_t length = Be32(tail + at);
    if (length > size - at - kChunkOverhead) continue;
    size_t crcAt = at + 8 + length;
    if (!ChainsToIend(tail, size, crcAt + 4)) continue;
    if (++crcChecks > kMaxCrcChecks) return false;
    if (Crc32(tail + at + 4, 4 + length) != Be32(tail + crcAt)) continue;
    exif->start = tailStart + at;
    exif->data = exif->start + 8;
    exif->length = length;
    std::memcpy(exif->type, "eXIf", 4);
    return true;
  }
  return false;
}

}  // namespace media
