#include "tiff_walk.h"

#include <cstring>

#include "date_result.h"

namespace media {

namespace {

constexpr uint16_t kTagExifIfd = 0x8769;
constexpr uint16_t kTagDateTimeOriginal = 0x9003;
constexpr uint16_t kTagDateTimeDigitized = 0x9004;
constexpr size_t kEntrySize = 12;
constexpr size_t kDateSize = 19;
// Cameras write a few dozen entries per directory; more is damage.
constexpr size_t kMaxEntries = 1024;

class TiffWalker {
 public:
  TiffWalker(BlockReader& reader, uint64_t start, uint64_t length)
      : reader_(reader), start_(start), length_(length) {}

  MediaDate Walk(TiffLayout layout) {
    unsigned char header[8];
    if (length_ < sizeof header || !reader_.Read(start_, header, sizeof header)) {
      return Malformed("TIFF header cut short");
    }
    if (header[0] == 'I' && header[1] == 'I') {
      bigEndian_ = false;
    } else if (header[0] == 'M' && header[1] == 'M') {
      bigEndian_ = true;
    } else {
      return Malformed("no TIFF byte-order mark");
    }
    // 42 is TIFF's own; 0x55 Panasonic's RW2, 0x4F52 and 0x5352 Olympus' ORF.
    uint16_t magic = U16(header + 2);
    if (magic != 42 && magic != 0x55 && magic != 0x4F52 && magic != 0x5352) {
      return Malformed("not a TIFF header");
    }

    uint32_t exifIfd = U32(header + 4);
    if (layout == TiffLayout::kExifInIfd0) {
      const unsigned char* entry = nullptr;
      const char* problem = ReadDirectory(exifIfd, kTagExifIfd, 0, &entry, nullptr);
      if (problem) return Malformed(problem);
      exifIfd = entry ? U32(entry + 8) : 0;
      if (exifIfd == 0) return NoDate("no Exif IFD");
    }

    const unsigned char* original = nullptr;
    const unsigned char* digitized = nullptr;
    const char* problem = ReadDirectory(exifIfd, kTagDateTimeOriginal, kTagDateTimeDigitized, &original, &digitized);
    if (problem) return Malformed(problem);
    if (original) return ReadDate(original, DateSource::kExifDateTimeOriginal);
    if (digitized) return ReadDate(digitized, DateSource::kExifDateTimeDigitized);
    return NoDate("no DateTimeOriginal or DateTimeDigitized in the Exif IFD");
  }

 private:
  // Reads the directory at position into entries_ and points first and
  // second (when given) at the first entries with those tags, or nullptr.
  // Answers what is wrong with the directory, or nullptr.
  const char* ReadDirectory(uint32_t position, uint16_t firstTag, uint16_t secondTag,
                            const unsigned char** first, const unsigned char** second) {
    unsigned char countBytes[2];
    if (!BlockReader::Within(position, sizeof countBytes, 0, length_) ||
        !reader_.Read(start_ + position, countBytes, sizeof countBytes)) {
      return "directory outside the TIFF structure";
    }
    size_t count = U16(countBytes);
    if (count > kMaxEntries) return "directory with too many entries";
    size_t bytes = count * kEntrySize;
    if (!BlockReader::Within(position + uint64_t{2}, bytes, 0, length_) ||
        !reader_.Read(start_ + position + 2, entries_, bytes)) {
      return "directory runs past the TIFF structure";
    }
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* entry = entries_ + i * kEntrySize;
      uint16_t tag = U16(entry);
      if (tag == firstTag && !*first) *first = entry;
      if (second && tag == secondTag && !*second) *second = entry;
    }
    return nullptr;
  }

  // The 19 bytes an entry's value field points at, whatever its type and
  // count say: ReadCaptureTime judges them.
  MediaDate ReadDate(const unsigned char* entry, DateSource source) {
    uint32_t position = U32(entry + 8);
    char text[kDateSize];
    if (!BlockReader::Within(position, kDateSize, 0, length_) || !reader_.Read(start_ + position, text, kDateSize)) {
      return Malformed("date text outside the TIFF structure");
    }
    return Found(source, text);
  }

  uint16_t U16(const unsigned char* p) const { return bigEndian_ ? Be16(p) : Le16(p); }
  uint32_t U32(const unsigned char* p) const { return bigEndian_ ? Be32(p) : Le32(p); }

  BlockReader& reader_;
  uint64_t start_;
  uint64_t length_;
  bool bigEndian_ = false;
  unsigned char entries_[kMaxEntries * kEntrySize];
};

}  // namespace

MediaDate WalkTiff(BlockReader& reader, uint64_t start, uint64_t length, TiffLayout layout) {
  TiffWalker walker(reader, start, length);
  return walker.Walk(layout);
}

MediaDate ReadTiffDate(MediaSource& source) {
  BlockReader reader(source);
  return WalkTiff(reader, 0, reader.Size(), TiffLayout::kExifInIfd0);
}

}  // namespace media
