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

// Far more than any file of these kinds holds at one level.
constexpr int kMaxBoxes = 1024;

enum class BoxHeader {
  kWhole,     // the header and the size it declares lie within the range
  kPastEnd,   // the header or the box runs past the end of the range
  kTooSmall,  // the declared size is smaller than the header itself
};

// The box whose header begins at position, within [position, end): a size
// of 0 runs to end, a size of 1 is followed by a 64-bit one.
BoxHeader ReadBox(BlockReader& reader, uint64_t position, uint64_t end, Box* box);

enum class FindResult { kFound, kMissing, kBroken };

// The first box of type among those that fill [start, end): kMissing when
// none is, kBroken when a header is cut short or a size leaves the range.
// uuid, when given, must match the user type of a "uuid" box too.
FindResult FindBox(BlockReader& reader, uint64_t start, uint64_t end, const char* type, Box* box,
                   const unsigned char* uuid = nullptr);

// Where the children of a meta box begin: ISO's meta is a full box (4
// bytes of version and flags first), QuickTime's holds its hdlr box at once.
uint64_t MetaChildren(BlockReader& reader, const Box& meta);

// The user type of Canon's metadata box in CR3 files, whose payload is boxes.
constexpr unsigned char kCanonUuid[16] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                          0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};

// Reads size (at most kBlockSize) bytes of a payload into buffer, after
// checking they lie within the box.
bool ReadPayload(BlockReader& reader, const Box& box, uint64_t offset, void* buffer, size_t size);

// The whole payload of a box of at most kBlockSize bytes, read at once, with
// *length set to its size; nullptr for a larger box.
std::unique_ptr<unsigned char[]> LoadPayload(BlockReader& reader, const Box& box, size_t* length);

}  // namespace media
