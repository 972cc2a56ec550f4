/*
 * Walks a TIFF structure from its header to the directory that holds the capture date, with each
 * stored position checked against the structure's length. The byte order has to be set, by
 * ReadHeader or SetBigEndian, before a directory is read, because U16 and U32 decode by it.
 * ReadDirectory fills one shared buffer, so an entry pointer holds only until the next directory
 * is read. Problems come back as text, nullptr meaning success, and the walkers turn them into
 * Malformed; a structure that reads well but lacks a date gives NoDate.
 */
#include "tiff_walk.h"

#include <cstring>

#include "date_result.h"

namespace media {

// The zero byte is looked for first, so nothing behind it counts: the six bytes " AB \0C" give end
// 4, first 1, then end 3, and so "AB". Text of blanks alone gives "".
std::string TrimmedText(const char* text, size_t size) {
  size_t end = 0;
  while (end < size && text[end] != '\0') ++end;
  size_t first = 0;
  while (first < end && text[first] == ' ') ++first;
  while (end > first && text[end - 1] == ' ') --end;
  return std::string(text + first, end - first);
}

std::string TiffDirectories::AsciiText(const unsigned char* entry, size_t maxText) {
  if (!entry || U16(entry + 2) != 2) return "";
  uint32_t count = U32(entry + 4);
  // The count comes from the file and can be near 2^32, so it is capped before it sizes the string
  // below.
  if (count > maxText) count = static_cast<uint32_t>(maxText);
  if (count <= 4) return TrimmedText(reinterpret_cast<const char*>(entry + 8), count);
  std::string text(count, '\0');
  return Read(U32(entry + 8), &text[0], count) ? TrimmedText(text.data(), count) : "";
}

namespace {

constexpr uint16_t kTagDateTimeOriginal = 0x9003;
constexpr uint16_t kTagDateTimeDigitized = 0x9004;
// The length of "YYYY:MM:DD HH:MM:SS" without its closing zero.
constexpr size_t kDateSize = 19;

// The 19 bytes an entry's value field points at, whatever its type and
// count say: ReadCaptureTime judges them.
MediaDate ReadDate(TiffDirectories& tiff, const unsigned char* entry, DateSource source) {
  uint32_t position = tiff.U32(entry + 8);
  char text[kDateSize];
  if (!tiff.Read(position, text, kDateSize)) return Malformed("date text outside the TIFF structure");
  return Found(source, text);
}

}  // namespace

const char* TiffDirectories::ReadHeader(uint32_t* first) {
  unsigned char header[8];
  if (length_ < sizeof header || !reader_.Read(start_, header, sizeof header)) return "TIFF header cut short";
  if (header[0] == 'I' && header[1] == 'I') {
    bigEndian_ = false;
  } else if (header[0] == 'M' && header[1] == 'M') {
    bigEndian_ = true;
  } else {
    return "no TIFF byte-order mark";
  }
  // 42 is TIFF's own; 0x55 Panasonic's RW2, 0x4F52 and 0x5352 Olympus' ORF.
  uint16_t magic = U16(header + 2);
  if (magic != 42 && magic != 0x55 && magic != 0x4F52 && magic != 0x5352) return "not a TIFF header";
  *first = U32(header + 4);
  return nullptr;
}

const char* TiffDirectories::ReadDirectory(uint32_t position, size_t* count, uint32_t* next) {
  unsigned char countBytes[2];
  if (!Read(position, countBytes, sizeof countBytes)) return "directory outside the TIFF structure";
  *count = U16(countBytes);
  // entries_ has room for exactly this many, 1024 * 12 = 12288 bytes, so the check must come
  // before the read that fills it.
  if (*count > kMaxEntries) return "directory with too many entries";
  size_t bytes = *count * kEntrySize;
  // The sum is made in 64 bits: a position near 0xFFFFFFFF would wrap in 32 and land back inside
  // the structure.
  if (!Read(position + uint64_t{2}, entries_, bytes)) return "directory runs past the TIFF structure";
  // Only a caller that asks for the link needs its four bytes to exist; the date walk does without
  // them.
  if (next) {
    unsigned char link[4];
    if (!Read(position + uint64_t{2} + bytes, link, sizeof link)) return "directory's link past the TIFF structure";
    *next = U32(link);
  }
  return nullptr;
}

// Scans in order and so does not rely on sorted tags. count must come from the latest
// ReadDirectory, since a shorter directory leaves older entries behind it in the buffer.
const unsigned char* TiffDirectories::FindEntry(size_t count, uint16_t tag) const {
  for (size_t i = 0; i < count; ++i) {
    if (U16(Entry(i)) == tag) return Entry(i);
  }
  return nullptr;
}

// The range is checked before start_ is added, so a structure embedded in a larger file is held to
// its own bytes.
bool TiffDirectories::Read(uint64_t position, void* buffer, size_t size) {
  return BlockReader::Within(position, size, 0, length_) && reader_.Read(start_ + position, buffer, size);
}

namespace {

MediaDate WalkExifIfd(TiffDirectories& tiff, uint32_t exifIfd) {
  size_t count = 0;
  const char* problem = tiff.ReadDirectory(exifIfd, &count);
  if (problem) return Malformed(problem);
  const unsigned char* original = tiff.FindEntry(count, kTagDateTimeOriginal);
  const unsigned char* digitized = tiff.FindEntry(count, kTagDateTimeDigitized);
  if (!original && !digitized) return NoDate("no DateTimeOriginal or DateTimeDigitized in the Exif IFD");
  if (!original) return ReadDate(tiff, digitized, DateSource::kExifDateTimeDigitized);
  // ReadDate copies the text through Read, which leaves entries_ alone, so digitized is still
  // valid afterwards.
  MediaDate date = ReadDate(tiff, original, DateSource::kExifDateTimeOriginal);
  if (!date.Found() || !digitized) return date;
  // DateTimeDigitized comes next, for an original of blanks or zeros.
  const MediaDate next = ReadDate(tiff, digitized, DateSource::kExifDateTimeDigitized);
  if (next.Found()) {
    date.nextSource = next.source;
    std::memcpy(date.nextText, next.text, sizeof date.nextText);
  }
  return date;
}

}  // namespace

MediaDate WalkIfd0(TiffDirectories& tiff, uint32_t ifd0) {
  size_t count = 0;
  const char* problem = tiff.ReadDirectory(ifd0, &count);
  if (problem) return Malformed(problem);
  const unsigned char* pointer = tiff.FindEntry(count, kTagExifIfd);
  // The position is copied out here because WalkExifIfd overwrites the buffer. Zero counts as no
  // pointer, since the header lies there.
  const uint32_t exifIfd = pointer ? tiff.U32(pointer + 8) : 0;
  if (exifIfd == 0) return NoDate("no Exif IFD");
  return WalkExifIfd(tiff, exifIfd);
}

MediaDate WalkTiff(BlockReader& reader, uint64_t start, uint64_t length, TiffLayout layout) {
  TiffDirectories tiff(reader, start, length);
  uint32_t first = 0;
  const char* problem = tiff.ReadHeader(&first);
  if (problem) return Malformed(problem);
  return layout == TiffLayout::kExifFirst ? WalkExifIfd(tiff, first) : WalkIfd0(tiff, first);
}

MediaDate WalkExifRecord(BlockReader& reader, uint64_t start, uint64_t length) {
  static const char kExifId[6] = {'E', 'x', 'i', 'f', '\0', '\0'};
  const unsigned char* id = length >= sizeof kExifId ? reader.View(start, sizeof kExifId) : nullptr;
  // Positions count from the TIFF header, so start moves with the prefix: a record at 1000 of 500
  // bytes is walked from 1006 for 494.
  const uint64_t skip = id && std::memcmp(id, kExifId, sizeof kExifId) == 0 ? sizeof kExifId : 0;
  return WalkTiff(reader, start + skip, length - skip, TiffLayout::kExifInIfd0);
}

MediaDate ReadTiffDate(MediaSource& source) {
  BlockReader reader(source);
  return WalkTiff(reader, 0, reader.Size(), TiffLayout::kExifInIfd0);
}

}  // namespace media
