// The chunks of a PNG file, read one after another from the signature on;
// both the capture-date reader and the structure check walk them.
#pragma once

#include <cstdint>

#include "block_reader.h"

namespace media {

constexpr uint64_t kPngSignatureSize = 8;
// Image data comes in chunks of a few KiB; with 64 KiB each this allows
// images of some GiB, and a file of nothing but empty chunks ends first.
constexpr int kMaxPngChunks = 1 << 16;

struct PngChunk {
  uint64_t start = 0;  // its length field
  uint64_t data = 0;   // the first byte of its data
  uint32_t length = 0;
  char type[4] = {};
  uint64_t End() const { return data + length + 4; }  // behind its CRC
};

enum class PngChunkRead {
  kWhole,       // length, type, data and CRC lie within the file
  kHeaderCut,   // the file ends inside the length or the type
  kPastEnd,     // the data or the CRC run past the end of the file
  kTooLong,     // the length is beyond what PNG allows
};

// True when the file begins with PNG's signature.
bool HasPngSignature(BlockReader& reader);

// The chunk whose length field lies at position.
PngChunkRead ReadPngChunk(BlockReader& reader, uint64_t position, PngChunk* chunk);

}  // namespace media
