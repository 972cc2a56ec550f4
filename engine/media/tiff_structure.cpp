// TIFF and the RAW formats built on it: the header, the chain of
// directories from IFD0 (without a circle), the Exif IFD and the SubIFDs
// (where DNG keeps its raw image) of each, every entry's value and every
// strip, tile and thumbnail within the file.
#include <cstring>

#include "structure_result.h"
#include "tiff_walk.h"

namespace media {

namespace {

constexpr uint16_t kTagSubIfds = 0x014A;
// Where the header keeps IFD0's position.
constexpr uint64_t kFirstLink = 4;
// Multi-page scans hold some hundreds of pages; more is damage.
constexpr int kMaxChained = 1024;
constexpr int kMaxSubIfds = 16;
// Where a directory's image data lies: pairs of offsets and byte counts.
constexpr uint16_t kExtents[][2] = {{0x0111, 0x0117}, {0x0144, 0x0145}, {0x0201, 0x0202}};
// A strip per row of a tall image is the most a writer makes.
constexpr uint32_t kMaxExtents = 1 << 16;

// The bytes of one value of each TIFF type; 0 for types TIFF does not list,
// which readers pass over.
uint64_t TypeSize(uint16_t type) {
  static const unsigned char kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < sizeof kSizes ? kSizes[type] : 0;
}

class TiffChecker {
 public:
  explicit TiffChecker(BlockReader& reader) : size_(reader.Size()), tiff_(reader, 0, reader.Size()) {}

  Structure Check() {
    uint32_t position = 0;
    if (const char* problem = tiff_.ReadHeader(&position)) {
      return size_ < 8 ? CutShort(problem, 0) : Broken(problem, 0);
    }
    if (position == 0) return Broken("no IFD0", kFirstLink);
    uint64_t from = kFirstLink;
    uint32_t chained[kMaxChained];
    for (int count = 0; position != 0; ++count) {
      if (count == kMaxChained) return Broken("too many directories", from);
      for (int i = 0; i < count; ++i) {
        if (chained[i] == position) return Broken("directories lead in a circle", from);
      }
      chained[count] = position;
      uint32_t next = 0;
      Structure checked = CheckDirectory(position, from, &next, &from);
      if (!checked.Whole()) return checked;
      position = next;
    }
    return WholeStructure();
  }

 private:
  // One directory, pointed at from the bytes at from, its entries and image
  // data; then, when it is one of the chain (link given), the directories
  // its entries point at, with *next and *link its link in the chain and
  // where that lies.
  Structure CheckDirectory(uint32_t position, uint64_t from, uint32_t* next, uint64_t* link) {
    size_t count = 0;
    if (const char* problem = tiff_.ReadDirectory(position, &count, next)) return PastEnd(problem, from, position);
    for (size_t i = 0; i < count; ++i) {
      Structure value = CheckValue(tiff_.Entry(i), EntryAt(position, i));
      if (!value.Whole()) return value;
    }
    for (const uint16_t(&pair)[2] : kExtents) {
      Structure data = CheckExtents(position, count, pair[0], pair[1]);
      if (!data.Whole()) return data;
    }
    if (!link) return WholeStructure();
    *link = EntryAt(position, count);

    // The directories behind the entries are read into the same buffer, so
    // their positions are taken first.
    struct Below {
      uint32_t position;
      uint64_t from;
    } below[1 + kMaxSubIfds];
    int belowCount = 0;
    if (const unsigned char* exif = tiff_.FindEntry(count, kTagExifIfd)) {
      if (tiff_.U32(exif + 8) != 0) below[belowCount++] = {tiff_.U32(exif + 8), EntryAt(position, exif)};
    }
    if (const unsigned char* sub = tiff_.FindEntry(count, kTagSubIfds)) {
      uint64_t at = EntryAt(position, sub);
      uint32_t subCount = tiff_.U32(sub + 4);
      if (subCount > kMaxSubIfds) return Broken("too many SubIFDs", at);
      for (uint32_t i = 0; i < subCount; ++i) {
        uint32_t subIfd = 0;
        if (!ValueAt(sub, i, &subIfd)) return PastEnd("SubIFD list past the end of the file", at, tiff_.U32(sub + 8));
        below[belowCount++] = {subIfd, at};
      }
    }
    for (int i = 0; i < belowCount; ++i) {
      if (below[i].position == position) return Broken("directories lead in a circle", below[i].from);
      uint32_t ignored = 0;
      Structure inner = CheckDirectory(below[i].position, below[i].from, &ignored, nullptr);
      if (!inner.Whole()) return inner;
    }
    return WholeStructure();
  }

  // An entry's value, when it does not fit in the entry, lies within the file.
  Structure CheckValue(const unsigned char* entry, uint64_t at) {
    uint64_t bytes = TypeSize(tiff_.U16(entry + 2)) * tiff_.U32(entry + 4);
    if (bytes <= 4) return WholeStructure();
    uint32_t start = tiff_.U32(entry + 8);
    return Within(start, bytes) ? WholeStructure() : PastEnd("entry's value past the end of the file", at, start);
  }

  // Every extent that the offsets and counts tags of a directory list.
  Structure CheckExtents(uint32_t position, size_t count, uint16_t offsetsTag, uint16_t countsTag) {
    const unsigned char* offsets = tiff_.FindEntry(count, offsetsTag);
    const unsigned char* counts = tiff_.FindEntry(count, countsTag);
    if (!offsets || !counts) return WholeStructure();
    uint32_t n = tiff_.U32(offsets + 4);
    uint64_t at = EntryAt(position, offsets);
    if (n != tiff_.U32(counts + 4) || n > kMaxExtents) return Broken("image data's lists do not match", at);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t start = 0, length = 0;
      if (!ValueAt(offsets, i, &start) || !ValueAt(counts, i, &length)) return Broken("image data list unreadable", at);
      if (!Within(start, length)) return PastEnd("image data past the end of the file", at, start);
    }
    return WholeStructure();
  }

  // The index-th value of a SHORT or LONG entry, in the entry or where it points.
  bool ValueAt(const unsigned char* entry, uint32_t index, uint32_t* value) {
    uint64_t size = TypeSize(tiff_.U16(entry + 2));
    if (size != 2 && size != 4) return false;
    uint64_t total = size * tiff_.U32(entry + 4);
    unsigned char bytes[4];
    if (total <= 4) {
      std::memcpy(bytes, entry + 8 + size * index, static_cast<size_t>(size));
    } else if (!tiff_.Read(tiff_.U32(entry + 8) + size * index, bytes, static_cast<size_t>(size))) {
      return false;
    }
    *value = size == 2 ? tiff_.U16(bytes) : tiff_.U32(bytes);
    return true;
  }

  bool Within(uint64_t offset, uint64_t length) const { return BlockReader::Within(offset, length, 0, size_); }

  // A part (at start) that begins inside the file and runs past its end
  // was cut; one that begins past the end was pointed at wrongly. Told at
  // at, where it is pointed at.
  Structure PastEnd(const char* problem, uint64_t at, uint64_t start) const {
    return start < size_ ? CutShort(problem, at) : Broken(problem, at);
  }

  static uint64_t EntryAt(uint32_t directory, size_t index) {
    return uint64_t{directory} + 2 + index * TiffDirectories::kEntrySize;
  }
  // Where an entry of the directory just read lies in the file.
  uint64_t EntryAt(uint32_t directory, const unsigned char* entry) const {
    return EntryAt(directory, static_cast<size_t>(entry - tiff_.Entry(0)) / TiffDirectories::kEntrySize);
  }

  uint64_t size_;
  TiffDirectories tiff_;
};

}  // namespace

Structure CheckTiffStructure(MediaSource& source) {
  BlockReader reader(source);
  TiffChecker checker(reader);
  return checker.Check();
}

}  // namespace media
