// The chunks of a RIFF file (AVI, WebP): a 4-byte id, a little-endian
// length, the data, and a pad byte after data of odd length. A LIST chunk's
// data is a 4-byte type and more chunks.
#pragma once

#include <cstdint>

#include "block_reader.h"

namespace media {

struct RiffChunk {
  char id[4] = {};
  uint64_t data = 0;    // its first byte of data
  uint64_t length = 0;  // as declared
  uint64_t End() const { return data + length + (length & 1); }
};

// A file's chunks hold a few dozen at one level; more is damage.
constexpr int kMaxRiffChunks = 4096;

enum class RiffRead { kWhole, kEnd, kCutShort };

// The chunk at position of the chunks that fill [position, end): kEnd at
// end, kCutShort when its header or its data run past end. A pad byte
// missing at the very end of the file is allowed.
RiffRead ReadRiffChunk(BlockReader& reader, uint64_t position, uint64_t end, RiffChunk* chunk);

// True when the file is RIFF of form (4 bytes: "AVI ", "WEBP"); *end set to
// where its RIFF chunk ends within the file.
bool IsRiffForm(BlockReader& reader, const char* form, uint64_t* end);

}  // namespace media
