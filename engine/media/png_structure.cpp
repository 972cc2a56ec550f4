// PNG: the signature, IHDR first, then chunks of letter-named types whose
// lengths chain to IEND within the file. The CRCs are not compared: a
// mismatch tells that a byte differs from what the writer summed, which
// cannot be told from a writer's own slip, and it would take reading every
// byte of the image data.
#include <cstring>

#include "png_chunk.h"
#include "structure_result.h"

namespace media {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

Structure CheckPngStructure(MediaSource& source) {
  BlockReader reader(source);
  if (!HasPngSignature(reader)) {
    return reader.Size() < kPngSignatureSize ? CutShort("PNG signature cut short", 0) : Broken("no PNG signature", 0);
  }
  uint64_t position = kPngSignatureSize;
  for (int i = 0; i < kMaxPngChunks; ++i) {
    PngChunk chunk;
    switch (ReadPngChunk(reader, position, &chunk)) {
      case PngChunkRead::kWhole: break;
      case PngChunkRead::kHeaderCut:
        return CutShort(position >= reader.Size() ? "no IEND chunk" : "PNG chunk header cut short", position);
      case PngChunkRead::kPastEnd: return CutShort("PNG chunk runs past the end of the file", position);
      case PngChunkRead::kTooLong: return Broken("PNG chunk longer than PNG allows", position);
    }
    for (char c : chunk.type) {
      if (!IsLetter(c)) return Broken("PNG chunk type is not four letters", position);
    }
    if (i == 0 && std::memcmp(chunk.type, "IHDR", 4) != 0) return Broken("first PNG chunk is not IHDR", position);
    if (std::memcmp(chunk.type, "IEND", 4) == 0) return WholeStructure();
    position = chunk.End();
  }
  return Broken("too many PNG chunks", position);
}

}  // namespace media
