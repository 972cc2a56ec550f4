/*
 * Reads one chunk header at a time and judges whether the chunk fits the file, leaving the caller
 * to step on by End().
 */
#include "png_chunk.h"

#include <cstring>

namespace media {

namespace {

constexpr unsigned char kSignature[kPngSignatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The PNG rule: no chunk is longer.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

}  // namespace

bool HasPngSignature(BlockReader& reader) {
  unsigned char signature[sizeof kSignature];
  return reader.Read(0, signature, sizeof signature) && std::memcmp(signature, kSignature, sizeof signature) == 0;
}

PngChunkRead ReadPngChunk(BlockReader& reader, uint64_t position, PngChunk* chunk) {
  unsigned char head[8];
  if (!reader.Read(position, head, sizeof head)) return PngChunkRead::kHeaderCut;
  // Filled in before the length is judged, so only kHeaderCut leaves chunk untouched.
  chunk->start = position;
  chunk->data = position + sizeof head;
  chunk->length = Be32(head);
  std::memcpy(chunk->type, head + 4, sizeof chunk->type);
  if (chunk->length > kMaxChunkLength) return PngChunkRead::kTooLong;
  // The 12 are length, type and CRC, four bytes each: 13 data bytes at position 8 need 25, up to
  // 33. The sum is 64-bit and cannot wrap.
  if (!BlockReader::Within(position, uint64_t{12} + chunk->length, 0, reader.Size())) return PngChunkRead::kPastEnd;
  return PngChunkRead::kWhole;
}

}  // namespace media
