// The boxes of ISO base media files (HEIF, CR3, MP4, QuickTime), found by
// type along a fixed path: no recursion, so nesting is as deep as the
// caller's path, and every size is checked against the box around it.
#pragma once

#include <cstdint>
#include <memory>

#include "block_reader.h"

namespace media {

struct Box {
  uint64_t start = 0;    // the first byte of its header
  uint64_t payload = 0;  // the first byte behind its header
  uint64_t end = 0;      // the first byte behind the box
  char type[4] = {};
  unsigned char uuid[16] = {};  // for type "uuid"
};

enum class FindResult { kFound, kMissing, kBroken };

// The first box of type among those that fill [start, end): kMissing when
// none is, kBroken when a header is cut short or a size leaves the range.
// uuid, when given, must match the user type of a "uuid" box too.
FindResult FindBox(BlockReader& reader, uint64_t start, uint64_t end, const char* type, Box* box,
                   const unsigned char* uuid = nullptr);

// Reads size (at most kBlockSize) bytes of a payload into buffer, after
// checking they lie within the box.
bool ReadPayload(BlockReader& reader, const Box& box, uint64_t offset, void* buffer, size_t size);

// The whole payload of a box of at most kBlockSize bytes, read at once, with
// *length set to its size; nullptr for a larger box.
std::unique_ptr<unsigned char[]> LoadPayload(BlockReader& reader, const Box& box, size_t* length);

}  // namespace media
