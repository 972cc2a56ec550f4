/*
 * Checks the 12-byte RIFF header for the end of its chunks, then reads each chunk header at a
 * position the caller advances with End().
 */
#include "riff_chunk.h"

#include <cstring>

namespace media {

RiffRead ReadRiffChunk(BlockReader& reader, uint64_t position, uint64_t end, RiffChunk* chunk) {
  // Past end by one when the last chunk's pad byte is missing.
  if (position >= end) return RiffRead::kEnd;
  const unsigned char* head = BlockReader::Within(position, 8, 0, end) ? reader.View(position, 8) : nullptr;
  if (!head) return RiffRead::kCutShort;
  std::memcpy(chunk->id, head, 4);
  chunk->data = position + 8;
  chunk->length = Le32(head + 4);
  if (!BlockReader::Within(chunk->data, chunk->length, 0, end)) return RiffRead::kCutShort;
  return RiffRead::kWhole;
}

bool IsRiffForm(BlockReader& reader, const char* form, uint64_t* end) {
  const unsigned char* head = reader.View(0, 12);
  if (!head || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, form, 4) != 0) return false;
  // Widened before adding: a length of 0xFFFFFFFF would wrap to 7 in 32 bits.
  const uint64_t declared = 8 + uint64_t{Le32(head + 4)};
  *end = declared < reader.Size() ? declared : reader.Size();
  return true;
}

}  // namespace media
