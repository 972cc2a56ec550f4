// ISO base media files (HEIF, CR3, MP4, QuickTime): the top-level boxes
// chain from the first byte exactly to the last, and inside the boxes that
// hold nothing but boxes (moov and its tracks, meta, Canon's metadata box)
// the children chain exactly to their parent's end; HEIF's items lie within
// the file. Media data is not looked into.
#include <cstring>
#include <memory>

#include "bmff_box.h"
#include "heif_items.h"
#include "structure_result.h"

namespace media {

namespace {

// moov/trak/mdia/minf/stbl is the deepest path a file's boxes take here.
constexpr int kMaxDepth = 6;
// Fragmented videos hold a moof and an mdat per fragment: some thousands.
constexpr int kMaxBoxesWalked = 1 << 16;

// Boxes whose payload is nothing but boxes.
const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "dinf", "edts", "udta",
                                   "mvex", "moof", "traf", "iprp", "ipco", "meta"};

bool IsPrintable(const char (&type)[4]) {
  for (char c : type) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

class BoxChecker {
 public:
  explicit BoxChecker(BlockReader& reader) : reader_(reader) {}

  // The boxes that fill [start, end), depth levels below the file.
  Structure Check(uint64_t start, uint64_t end, int depth) {
    for (uint64_t position = start; position < end;) {
      if (++walked_ > kMaxBoxesWalked) return Broken("too many boxes", position);
      // QuickTime may close a list of boxes (udta's) with a 32-bit zero.
      unsigned char tail[4];
      if (depth > 0 && end - position == sizeof tail && reader_.Read(position, tail, sizeof tail) &&
          Be32(tail) == 0) {
        break;
      }
      Box box;
      switch (ReadBox(reader_, position, end, &box)) {
        case BoxHeader::kWhole: break;
        case BoxHeader::kTooSmall: return Broken("box smaller than its header", position);
        case BoxHeader::kPastEnd:
          // A box within the file holds its children whole, whatever happened to the file.
          if (depth == 0) return CutShort("box runs past the end of the file", position);
          return Broken("box runs past the box that holds it", position);
      }
      if (depth == 0 && !IsPrintable(box.type)) return Broken("not a box", position);
      if (depth < kMaxDepth && HoldsBoxes(box)) {
        uint64_t children = std::memcmp(box.type, "meta", 4) == 0 ? MetaChildren(reader_, box) : box.payload;
        if (children > box.end) return Broken("meta box cut short", position);
        Structure inner = Check(children, box.end, depth + 1);
        if (!inner.Whole()) return inner;
      }
      position = box.end;
    }
    return WholeStructure();
  }

 private:
  static bool HoldsBoxes(const Box& box) {
    if (std::memcmp(box.type, "uuid", 4) == 0) return std::memcmp(box.uuid, kCanonUuid, sizeof kCanonUuid) == 0;
    for (const char* type : kContainers) {
      if (std::memcmp(box.type, type, 4) == 0) return true;
    }
    return false;
  }

  BlockReader& reader_;
  int walked_ = 0;
};

struct RequiredBox {
  const char* type;
  const char* missing;
};

// The boxes of the whole file, then the top-level boxes it must hold.
template <size_t kCount>
Structure CheckFile(BlockReader& reader, const RequiredBox (&required)[kCount]) {
  if (reader.Size() == 0) return CutShort("empty file", 0);
  BoxChecker checker(reader);
  Structure boxes = checker.Check(0, reader.Size(), 0);
  if (!boxes.Whole()) return boxes;
  for (const RequiredBox& box : required) {
    Box found;
    // Every box is whole by now: missing is the only other answer.
    if (FindBox(reader, 0, reader.Size(), box.type, &found) != FindResult::kFound) {
      return CutShort(box.missing, reader.Size());
    }
  }
  return WholeStructure();
}

}  // namespace

Structure CheckHeifStructure(MediaSource& source) {
  static const RequiredBox kRequired[] = {{"meta", "no meta box"}};
  BlockReader reader(source);
  Structure boxes = CheckFile(reader, kRequired);
  if (!boxes.Whole()) return boxes;
  // The image data lies where the item table says, behind the boxes: a file
  // cut between meta and mdat keeps whole boxes.
  Box meta, iloc;
  FindBox(reader, 0, reader.Size(), "meta", &meta);
  if (FindBox(reader, MetaChildren(reader, meta), meta.end, "iloc", &iloc) != FindResult::kFound) {
    return Broken("no item locations in the meta box", meta.start);
  }
  size_t length = 0;
  std::unique_ptr<unsigned char[]> table = LoadPayload(reader, iloc, &length);
  if (!table) return WholeStructure();  // a table beyond 64 KiB is not looked into
  bool outside = false;
  const char* broken = WalkItemLocations(table.get(), length, [&](const ItemExtent& item) {
    outside = item.method == 0 && (item.offset > UINT64_MAX - item.base ||
                                   !BlockReader::Within(item.base + item.offset, item.length, 0, reader.Size()));
    return outside;
  });
  if (broken) return Broken(broken, iloc.start);
  if (outside) return CutShort("item data past the end of the file", iloc.start);
  return WholeStructure();
}

// A recording stopped before its end leaves media data without moov.
Structure CheckMovieStructure(MediaSource& source) {
  static const RequiredBox kRequired[] = {{"moov", "no moov box"}, {"mdat", "no mdat box"}};
  BlockReader reader(source);
  return CheckFile(reader, kRequired);
}

}  // namespace media
