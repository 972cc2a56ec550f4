// HEIF's item location table (meta/iloc): where each item's data lies, in
// the file or in the meta box's idat. The date reader finds its Exif item
// there; the structure check sees that every item lies within the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "payload_cursor.h"

namespace media {

// Phones write a few dozen items (the tiles of one image); more is damage.
constexpr uint32_t kMaxItems = 1024;

struct ItemExtent {
  uint64_t itemId = 0;
  int method = 0;            // 0: offset in the file; 1: offset in idat; 2: in another item
  uint64_t base = 0;         // the item's base offset, to which offset adds
  uint64_t offset = 0;
  uint64_t length = 0;       // 0: to the end of the file or of idat
  uint64_t extentCount = 0;  // how many pieces the item comes in
};

// Calls visit(extent) for every extent of every item in the payload of an
// iloc box, until visit answers true. Answers what is wrong with the
// table, or nullptr.
template <typename Visit>
const char* WalkItemLocations(const unsigned char* data, size_t length, Visit visit) {
  Cursor in(data, length);
  unsigned version = in.Number(1) & 0xFF;
  in.Take(3);
  unsigned sizes = in.Number(1) & 0xFF;
  unsigned moreSizes = in.Number(1) & 0xFF;
  size_t offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = moreSizes >> 4;
  size_t indexSize = version == 1 || version == 2 ? moreSizes & 15 : 0;
  for (size_t s : {offsetSize, lengthSize, baseSize, indexSize}) {
    if (s != 0 && s != 4 && s != 8) return "item locations broken";
  }
  if (version > 2) return "item locations broken";
  uint64_t count = in.Number(version < 2 ? 2 : 4);
  if (count > kMaxItems) return "item locations with too many entries";
  for (uint64_t i = 0; i < count && in.ok(); ++i) {
    ItemExtent extent;
    extent.itemId = in.Number(version < 2 ? 2 : 4);
    extent.method = version == 1 || version == 2 ? static_cast<int>(in.Number(2) & 15) : 0;
    in.Take(2);  // data reference index
    extent.base = in.Number(baseSize);
    extent.extentCount = in.Number(2);
    for (uint64_t e = 0; e < extent.extentCount && in.ok(); ++e) {
      in.Take(indexSize);
      extent.offset = in.Number(offsetSize);
      extent.length = in.Number(lengthSize);
      if (in.ok() && visit(extent)) return nullptr;
    }
  }
  return in.ok() ? nullptr : "item locations broken";
}

}  // namespace media
