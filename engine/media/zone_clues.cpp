/*
 * Collects what a photo or movie tells about the zone of its capture time: a UTC offset and where
 * it was found, the device, and the wall-clock time or the maker known to write one. JPEG and HEIF
 * differ only in how the EXIF record is found and then share ExifClues, while movies are searched
 * box by box. Offsets all pass through TakeOffset, which keeps the first that parses, so the order
 * of its calls is their ranking. A part that is absent or unreadable leaves its clue unset and
 * does not undo those already found.
 */
#include "zone_clues.h"

#include <cstring>
#include <memory>

#include "bmff_box.h"
#include "heif_exif.h"
#include "jpeg_exif_segment.h"
#include "quicktime_keys.h"
#include "tiff_walk.h"
#include "wall_clock_cameras.h"

namespace media {

namespace {

constexpr uint16_t kTagMake = 0x010F;
constexpr uint16_t kTagModel = 0x0110;
constexpr uint16_t kTagDateTimeOriginal = 0x9003;
constexpr uint16_t kTagOffsetTime = 0x9010;
constexpr uint16_t kTagOffsetTimeOriginal = 0x9011;
constexpr uint16_t kTagBodySerialNumber = 0xA431;
// Makes, models and serials are a few dozen characters; more is damage.
constexpr uint32_t kMaxText = 64;
// XMP's packet in a movie is a few KiB; the date is looked for in its first block.
constexpr size_t kMaxXmp = kBlockSize;

// The user type of the uuid box that holds XMP in MP4 files.
constexpr unsigned char kXmpUuid[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                        0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

// True only when this very call supplied the offset; once one is held, later texts are not even
// parsed.
bool TakeOffset(const std::string& text, const char* from, ZoneClues* clues) {
  if (clues->hasOffset || !ReadIsoOffset(text.c_str(), text.size(), &clues->offsetSeconds)) return false;
  clues->hasOffset = true;
  clues->offsetFrom = from;
  return true;
}

// The clues of the EXIF record whose TIFF header is at start.
ZoneClues ExifClues(BlockReader& reader, uint64_t start, uint64_t length) {
  ZoneClues clues;
  TiffDirectories tiff(reader, start, length);
  uint32_t ifd0 = 0;
  size_t count = 0;
  // Both calls answer nullptr on success, so any text here means a problem, and the directory is
  // not read after a bad header.
  if (tiff.ReadHeader(&ifd0) || tiff.ReadDirectory(ifd0, &count)) return clues;
  // Make and model belong to IFD0 and must be taken now, as reading the Exif IFD below replaces
  // the entries. They survive if that read fails.
  clues.device.make = tiff.AsciiText(tiff.FindEntry(count, kTagMake), kMaxText);
  clues.device.model = tiff.AsciiText(tiff.FindEntry(count, kTagModel), kMaxText);
  const unsigned char* pointer = tiff.FindEntry(count, kTagExifIfd);
  if (!pointer || tiff.ReadDirectory(tiff.U32(pointer + 8), &count)) return clues;
  clues.device.serial = tiff.AsciiText(tiff.FindEntry(count, kTagBodySerialNumber), kMaxText);
  const std::string original = tiff.AsciiText(tiff.FindEntry(count, kTagDateTimeOriginal), kMaxText);
  // Trimming makes a blank date shorter than 19, so it is left out here. Only the length is
  // tested, not the digits.
  if (original.size() == 19) {
    std::memcpy(clues.wallClock, original.data(), 19);
    clues.hasWallClock = true;
  }
  // The offset of the time the photo was taken, else of the file's time,
  // which a camera writes at the same moment.
  TakeOffset(tiff.AsciiText(tiff.FindEntry(count, kTagOffsetTimeOriginal), kMaxText), "exif:OffsetTimeOriginal", &clues);
  TakeOffset(tiff.AsciiText(tiff.FindEntry(count, kTagOffsetTime), kMaxText), "exif:OffsetTime", &clues);
  return clues;
}

ZoneClues JpegClues(MediaSource& source) {
  BlockReader reader(source);
  const JpegExifSegment exif = FindJpegExifSegment(reader);
  return exif.outcome == JpegExifOutcome::kFound ? ExifClues(reader, exif.offset, exif.length) : ZoneClues();
}

ZoneClues HeifClues(MediaSource& source) {
  BlockReader reader(source);
  uint64_t start = 0, length = 0;
  return FindHeifExif(reader, &start, &length).Found() ? ExifClues(reader, start, length) : ZoneClues();
}

std::string KeyText(BlockReader& reader, const Box& meta, const char* key) {
  std::string value;
  return ReadQuickTimeKeyText(reader, meta, key, kMaxText, &value) ? TrimmedText(value.data(), value.size()) : "";
}

// The date XMP's xmp:CreateDate holds, as an attribute or an element.
std::string XmpCreateDate(BlockReader& reader, const Box& box) {
  // A larger box is read only up to kMaxXmp, so a date further in is not found.
  size_t length = static_cast<size_t>(box.end - box.payload < kMaxXmp ? box.end - box.payload : kMaxXmp);
  std::string packet(length, '\0');
  if (length == 0 || !reader.Read(box.payload, &packet[0], length)) return "";
  static const char kName[] = "xmp:CreateDate";
  const size_t at = packet.find(kName);
  if (at == std::string::npos) return "";
  // A quote opens the value of an attribute, '>' that of an element; the next quote or '<' closes
  // it. With a 25-character value, end - start is 26 and substr takes the 25 between.
  const size_t start = packet.find_first_of("\">", at + sizeof kName - 1);
  if (start == std::string::npos) return "";
  const size_t end = packet.find_first_of("\"<", start + 1);
  // end - start counts the opening mark too, so the longest value taken has 63 characters.
  return end == std::string::npos || end - start > kMaxText ? "" : packet.substr(start + 1, end - start - 1);
}

// An XMP packet in the movie: a top-level uuid box, or moov/udta/XMP_.
std::string MovieXmpDate(BlockReader& reader, const Box* udta) {
  Box xmp;
  // Many kinds of data share the type "uuid", so the user type picks out XMP's box. Once that box
  // is found, udta is not tried, even if the box yields no date.
  if (FindBox(reader, 0, reader.Size(), "uuid", &xmp, kXmpUuid) == FindResult::kFound) return XmpCreateDate(reader, xmp);
  if (udta && FindBox(reader, udta->payload, udta->end, "XMP_", &xmp) == FindResult::kFound) {
    return XmpCreateDate(reader, xmp);
  }
  return "";
}

ZoneClues MovieClues(MediaSource& source) {
  ZoneClues clues;
  BlockReader reader(source);
  Box moov, meta, udta;
  // Without moov the search ends here, before any XMP is looked for.
  if (FindBox(reader, 0, reader.Size(), "moov", &moov) != FindResult::kFound) return clues;
  if (FindBox(reader, moov.payload, moov.end, "meta", &meta) == FindResult::kFound) {
    TakeOffset(KeyText(reader, meta, "com.apple.quicktime.creationdate"), "quicktime:creationdate", &clues);
    clues.device.make = KeyText(reader, meta, "com.apple.quicktime.make");
    clues.device.model = KeyText(reader, meta, "com.apple.quicktime.model");
  }
  const bool hasUdta = FindBox(reader, moov.payload, moov.end, "udta", &udta) == FindResult::kFound;
  if (hasUdta) clues.wallClockMaker = WallClockMaker(reader, udta);
  // A make named in meta wins; the maker told by its box only fills an empty one.
  if (clues.wallClockMaker && clues.device.make.empty()) clues.device.make = clues.wallClockMaker;
  // Comes last, so XMP's offset counts only when Apple's key gave none.
  TakeOffset(MovieXmpDate(reader, hasUdta ? &udta : nullptr), "xmp:CreateDate", &clues);
  return clues;
}

bool TwoDigits(const char* p, int* value) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
  *value = (p[0] - '0') * 10 + (p[1] - '0');
  return true;
}

}  // namespace

// Looks only at the end of the text, so the date and time in front are not checked.
bool ReadIsoOffset(const char* text, size_t length, int* seconds) {
  if (length >= 1 && text[length - 1] == 'Z') {
    *seconds = 0;
    // A lone "Z" has no time in front of it and is refused, although *seconds is already 0;
    // callers must go by the answer.
    return length > 1;
  }
  // "+HH:MM" or "+HHMM" at the end.
  const bool colon = length >= 6 && text[length - 3] == ':';
  const size_t size = colon ? 6 : 5;
  if (length < size) return false;
  // "+05:30" has size 6, with its minutes at sign + 4, and gives 19800; "-0330" has size 5,
  // minutes at sign + 3, and gives -12600. A time with no zone, such as "10:00:00", has ':' where
  // the sign should be and fails below.
  const char* sign = text + length - size;
  int hours = 0, minutes = 0;
  if ((*sign != '+' && *sign != '-') || !TwoDigits(sign + 1, &hours) || !TwoDigits(sign + size - 2, &minutes) ||
      hours > 14 || minutes > 59) {
    return false;
  }
  *seconds = (*sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  return true;
}

ZoneClues ReadZoneClues(MediaKind kind, MediaSource& source) {
  switch (kind) {
    case MediaKind::kJpeg: return JpegClues(source);
    case MediaKind::kHeif: return HeifClues(source);
    case MediaKind::kVideo: return MovieClues(source);
    // Other kinds get empty clues, the same answer as a file that holds none.
    default: break;
  }
  return ZoneClues();
}

}  // namespace media
