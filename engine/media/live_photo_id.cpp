/*
 * Walks down from the container to one text: a movie through its boxes to a key, a still through
 * its EXIF block, IFD0, Exif IFD and maker note. Each step hands the next a start and a length,
 * and ranges stored in the still's notes are tested against that length before start is added to
 * make a file position. A step that fails gives nullopt, so a caller cannot tell damage from a
 * missing identifier.
 */
#include "live_photo_id.h"

#include <cstring>

#include "bmff_box.h"
#include "heif_exif.h"
#include "jpeg_exif_segment.h"
#include "quicktime_keys.h"
#include "tiff_walk.h"

namespace media {

namespace {

constexpr char kContentIdentifierKey[] = "com.apple.quicktime.content.identifier";
constexpr uint16_t kTagMakerNote = 0x927C;
constexpr uint16_t kTagContentIdentifier = 0x0011;
constexpr uint16_t kTypeAscii = 2;
// "Apple iOS\0", a version of two bytes, then the byte order: the
// directory follows at once.
constexpr char kAppleSignature[] = "Apple iOS";
constexpr uint64_t kAppleDirectory = 14;
// The count is a 16-bit number from the file and each entry costs a read, so this bounds the loop
// on a damaged count.
constexpr size_t kMaxAppleEntries = 256;

std::optional<std::string> KeyIn(BlockReader& reader, const Box& meta) {
  std::string text;
  // An empty text counts as absent, which lets ReadMovieContentIdentifier go on to its second
  // place.
  if (!ReadQuickTimeKeyText(reader, meta, kContentIdentifierKey, kMaxContentIdentifier, &text) || text.empty()) {
    return std::nullopt;
  }
  return text;
}

// Apple's maker note, length bytes at start: tag 0x0011's text.
std::optional<std::string> ReadAppleMakerNote(BlockReader& reader, uint64_t start, uint64_t length) {
  // Two bytes beyond the preamble, so that one read also brings the directory's entry count, at
  // head[14] and head[15].
  unsigned char head[kAppleDirectory + 2];
  if (length < sizeof head || !reader.Read(start, head, sizeof head) ||
      std::memcmp(head, kAppleSignature, sizeof kAppleSignature) != 0) {
    return std::nullopt;
  }
  // The note states its own byte order, so its numbers are read by these two lambdas and not by
  // the enclosing TIFF's.
  const bool bigEndian = head[12] == 'M' && head[13] == 'M';
  if (!bigEndian && !(head[12] == 'I' && head[13] == 'I')) return std::nullopt;
  auto u16 = [&](const unsigned char* p) { return bigEndian ? Be16(p) : Le16(p); };
  auto u32 = [&](const unsigned char* p) { return bigEndian ? Be32(p) : Le32(p); };
  const size_t count = u16(head + kAppleDirectory);
  if (count > kMaxAppleEntries) return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    unsigned char entry[TiffDirectories::kEntrySize];
    // Counted from the note's start: with TIFF's 12-byte entries the first lies at 14 + 2 = 16,
    // the second at 28.
    const uint64_t at = kAppleDirectory + 2 + i * sizeof entry;
    if (!BlockReader::Within(at, sizeof entry, 0, length) || !reader.Read(start + at, entry, sizeof entry)) {
      return std::nullopt;
    }
    if (u16(entry) != kTagContentIdentifier) continue;
    const uint32_t size = u32(entry + 4);
    // The stored size includes the closing zero, hence the + 1: 255 characters take 256 bytes. The
    // first entry with the tag decides; an unfit one ends the search.
    if (u16(entry + 2) != kTypeAscii || size == 0 || size > kMaxContentIdentifier + 1) return std::nullopt;
    std::string text(size, '\0');
    // As in any TIFF directory, a value of up to four bytes sits in the entry itself; a longer one
    // leaves its offset there.
    if (size <= 4) {
      std::memcpy(&text[0], entry + 8, size);
    } else {
      const uint32_t offset = u32(entry + 8);  // from the maker note's start
      if (!BlockReader::Within(offset, size, 0, length) || !reader.Read(start + offset, &text[0], size)) {
        return std::nullopt;
      }
    }
    text.resize(std::strlen(text.c_str()));  // ASCII ends at its zero byte
    if (text.empty()) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

// The TIFF structure at start: IFD0 -> the Exif IFD -> its MakerNote.
std::optional<std::string> ReadFromTiff(BlockReader& reader, uint64_t start, uint64_t length) {
  TiffDirectories tiff(reader, start, length);
  uint32_t position = 0;
  size_t count = 0;
  if (tiff.ReadHeader(&position) || tiff.ReadDirectory(position, &count)) return std::nullopt;
  const unsigned char* pointer = tiff.FindEntry(count, kTagExifIfd);
  // count now belongs to the Exif IFD, so the lookup in IFD0 has to come before this.
  if (!pointer || tiff.ReadDirectory(tiff.U32(pointer + 8), &count)) return std::nullopt;
  const unsigned char* note = tiff.FindEntry(count, kTagMakerNote);
  if (!note) return std::nullopt;
  const uint32_t size = tiff.U32(note + 4);
  const uint32_t offset = tiff.U32(note + 8);
  // This offset counts from the TIFF header, unlike those inside the note.
  if (!BlockReader::Within(offset, size, 0, length)) return std::nullopt;
  return ReadAppleMakerNote(reader, start + offset, size);
}

}  // namespace

std::optional<std::string> ReadMovieContentIdentifier(BlockReader& reader) {
  Box moov, meta, udta;
  if (FindBox(reader, 0, reader.Size(), "moov", &moov) != FindResult::kFound) return std::nullopt;
  if (FindBox(reader, moov.payload, moov.end, "meta", &meta) == FindResult::kFound) {
    if (std::optional<std::string> id = KeyIn(reader, meta)) return id;
  }
  // Also reached when moov/meta exists but yields no identifier.
  if (FindBox(reader, moov.payload, moov.end, "udta", &udta) == FindResult::kFound &&
      FindBox(reader, udta.payload, udta.end, "meta", &meta) == FindResult::kFound) {
    return KeyIn(reader, meta);
  }
  return std::nullopt;
}

std::optional<std::string> ReadStillContentIdentifier(MediaKind kind, BlockReader& reader) {
  uint64_t start = 0, length = 0;
  if (kind == MediaKind::kJpeg) {
    const JpegExifSegment exif = FindJpegExifSegment(reader);
    if (exif.outcome != JpegExifOutcome::kFound) return std::nullopt;
    start = exif.offset;
    length = exif.length;
  } else if (kind == MediaKind::kHeif) {
    if (!FindHeifExif(reader, &start, &length).Found()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return ReadFromTiff(reader, start, length);
}

std::optional<std::string> ReadContentIdentifier(MediaKind kind, MediaSource& source) {
  BlockReader reader(source);
  if (kind == MediaKind::kVideo) return ReadMovieContentIdentifier(reader);
  return ReadStillContentIdentifier(kind, reader);
}

}  // namespace media
