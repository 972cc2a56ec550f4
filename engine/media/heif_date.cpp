// HEIF (and AVIF): the Exif item, found by its type in the item table
// (meta/iinf) and by its place in the location table (meta/iloc), with its
// data in the file (mdat) or in the meta box itself (idat). The data begins
// with the distance from behind those 4 bytes to the TIFF header.
#include <cstring>

#include "bmff_box.h"
#include "date_result.h"
#include "heif_exif.h"
#include "heif_items.h"
#include "payload_cursor.h"
#include "tiff_walk.h"

namespace media {

namespace {

// The Exif item's ID from the item info box; false when none is listed.
bool FindExifItem(const unsigned char* data, size_t length, uint32_t* itemId, const char** problem) {
  Cursor in(data, length);
  unsigned version = in.Number(1) & 0xFF;
  in.Take(3);
  uint64_t count = in.Number(version == 0 ? 2 : 4);
  if (count > kMaxItems) {
    *problem = "item table with too many entries";
    return false;
  }
  for (uint64_t i = 0; i < count && in.ok(); ++i) {
    size_t start = in.position();
    uint64_t size = in.Number(4);
    const unsigned char* type = in.Take(4);
    if (!in.ok() || size < 8 || size > length - start || std::memcmp(type, "infe", 4) != 0) {
      *problem = "item table broken";
      return false;
    }
    unsigned infeVersion = in.Number(1) & 0xFF;
    in.Take(3);
    if (infeVersion >= 2) {
      uint64_t id = in.Number(infeVersion == 2 ? 2 : 4);
      in.Take(2);  // protection index
      const unsigned char* itemType = in.Take(4);
      if (in.ok() && in.position() <= start + size && std::memcmp(itemType, "Exif", 4) == 0) {
        *itemId = static_cast<uint32_t>(id);
        return true;
      }
    }
    in.Seek(start + static_cast<size_t>(size));
  }
  *problem = in.ok() ? "no Exif item" : "item table broken";
  return false;
}

struct Extent {
  int method = 0;  // 0: offset in the file; 1: offset in idat
  uint64_t offset = 0;
  uint64_t length = 0;  // 0: to the end of the file or of idat
};

// Where the item lies, from the item location box.
const char* LocateItem(const unsigned char* data, size_t length, uint32_t itemId, Extent* extent) {
  const char* problem = "Exif item has no location";
  const char* broken = WalkItemLocations(data, length, [&](const ItemExtent& item) {
    if (item.itemId != itemId) return false;
    if (item.extentCount != 1) {
      problem = "Exif item in several pieces";
    } else if (item.method > 1) {
      problem = "Exif item built from another item";
    } else if (item.offset > UINT64_MAX - item.base) {
      problem = "Exif item's place out of range";
    } else {
      problem = nullptr;
      extent->method = item.method;
      extent->offset = item.base + item.offset;
      extent->length = item.length;
    }
    return true;
  });
  return broken ? broken : problem;
}

}  // namespace

// The TIFF structure of the Exif item: its place, or why there is none.
MediaDate FindHeifExif(BlockReader& reader, uint64_t* tiffStart, uint64_t* tiffLength) {
  Box meta, iinf, iloc;
  FindResult found = FindBox(reader, 0, reader.Size(), "meta", &meta);
  if (found != FindResult::kFound) return found == FindResult::kMissing ? NoDate("no meta box") : Malformed("box broken");
  uint64_t children = meta.payload + 4;  // behind the version and flags
  if (children > meta.end) return Malformed("meta box cut short");
  if (FindBox(reader, children, meta.end, "iinf", &iinf) != FindResult::kFound ||
      FindBox(reader, children, meta.end, "iloc", &iloc) != FindResult::kFound) {
    return Malformed("no item table in the meta box");
  }

  size_t length = 0;
  std::unique_ptr<unsigned char[]> table = LoadPayload(reader, iinf, &length);
  if (!table) return Malformed("item table too large or cut short");
  uint32_t itemId = 0;
  const char* problem = "";
  if (!FindExifItem(table.get(), length, &itemId, &problem)) {
    return std::strcmp(problem, "no Exif item") == 0 ? NoDate(problem) : Malformed(problem);
  }

  table = LoadPayload(reader, iloc, &length);
  if (!table) return Malformed("item locations too large or cut short");
  Extent extent;
  problem = LocateItem(table.get(), length, itemId, &extent);
  if (problem) return Malformed(problem);

  // The range the extent's offset counts in: the file, or idat's payload.
  uint64_t base = 0, end = reader.Size();
  if (extent.method == 1) {
    Box idat;
    if (FindBox(reader, children, meta.end, "idat", &idat) != FindResult::kFound) {
      return Malformed("Exif item in a missing idat box");
    }
    base = idat.payload;
    end = idat.end;
  }
  if (extent.offset > end - base) return Malformed("Exif item outside the file");
  uint64_t start = base + extent.offset;
  uint64_t itemLength = extent.length == 0 ? end - start : extent.length;
  unsigned char head[4];
  if (!BlockReader::Within(start, itemLength, base, end) || itemLength < sizeof head ||
      !reader.Read(start, head, sizeof head)) {
    return Malformed("Exif item outside the file");
  }
  uint32_t tiffOffset = Be32(head);
  if (tiffOffset > itemLength - sizeof head) return Malformed("Exif item's TIFF header outside the item");
  *tiffStart = start + sizeof head + tiffOffset;
  *tiffLength = itemLength - sizeof head - tiffOffset;
  MediaDate placed;
  placed.outcome = DateOutcome::kFound;
  return placed;
}

MediaDate ReadHeifDate(MediaSource& source) {
  BlockReader reader(source);
  uint64_t start = 0, length = 0;
  const MediaDate exif = FindHeifExif(reader, &start, &length);
  if (!exif.Found()) return exif;
  return WalkTiff(reader, start, length, TiffLayout::kExifInIfd0);
}

}  // namespace media
