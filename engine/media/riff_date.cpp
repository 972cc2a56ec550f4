// RIFF's photo and video kinds. WebP: its EXIF chunk, a TIFF structure
// (some writers keep JPEG's "Exif\0\0" in front). AVI: the IDIT chunk of
// its header list, the camera's clock as text; else the EXIF that some
// cameras put in a stream header's strd chunk behind "AVIF": directories
// with no TIFF header, little-endian, IFD0 at 8 of the chunk's data.
#include <cstdio>
#include <cstring>

#include "date_result.h"
#include "riff_chunk.h"
#include "tiff_walk.h"

namespace media {

namespace {

constexpr uint32_t kAviExifIfd0 = 8;
// A date is a few dozen characters; more is no date.
constexpr uint64_t kMaxDateText = 64;

bool Is(const RiffChunk& chunk, const char* id) { return std::memcmp(chunk.id, id, 4) == 0; }

bool IsList(BlockReader& reader, const RiffChunk& chunk, const char* type) {
  const unsigned char* listType = chunk.length >= 4 ? reader.View(chunk.data, 4) : nullptr;
  return Is(chunk, "LIST") && listType && std::memcmp(listType, type, 4) == 0;
}

int MonthOf(const char* name) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  for (int m = 0; m < 12; ++m) {
    const char* month = kMonths + 3 * m;
    if ((name[0] | 0x20) == (month[0] | 0x20) && (name[1] | 0x20) == month[1] && (name[2] | 0x20) == month[2]) {
      return m + 1;
    }
  }
  return 0;
}

// The numbers of text in order, up to max; *month set from the first
// month's name, *pm for a "PM".
int Numbers(const char* text, size_t length, int* numbers, int max, bool* pm, int* month) {
  int count = 0;
  *pm = false;
  *month = 0;
  for (size_t i = 0; i < length && count < max;) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      int value = 0;
      size_t digits = 0;
      for (; i < length && text[i] >= '0' && text[i] <= '9' && digits < 5; ++i, ++digits) value = value * 10 + (text[i] - '0');
      numbers[count++] = value;
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
      if (!*month && i + 3 <= length) *month = MonthOf(text + i);
      if ((c | 0x20) == 'p' && i + 1 < length && (text[i + 1] | 0x20) == 'm') *pm = true;
      while (i < length && ((text[i] | 0x20) >= 'a' && (text[i] | 0x20) <= 'z')) ++i;
    } else {
      ++i;
    }
  }
  return count;
}

// IDIT as cameras write it: "Mon Mar 10 15:04:43 2003", "2005:08:17
// 11:42:43", "2002-12-16  15:35:01", "2005/11/28/ 09:19", "2001/ 1/27  1:42PM".
bool ConvertIdit(const char* text, size_t length, char (&date)[20]) {
  int n[6] = {};
  bool pm = false;
  int month = 0;
  const int count = Numbers(text, length, n, 6, &pm, &month);
  int year, mon, day, hour, minute, second = 0;
  if (month) {  // day, time, year
    if (count < 5) return false;
    year = n[4], mon = month, day = n[0], hour = n[1], minute = n[2], second = n[3];
  } else {
    if (count < 5 || n[0] < 1000) return false;
    year = n[0], mon = n[1], day = n[2], hour = n[3], minute = n[4], second = count > 5 ? n[5] : 0;
  }
  if (pm && hour < 12) hour += 12;
  if (year > 9999 || mon > 99 || day > 99 || hour > 99 || minute > 99 || second > 99) return false;
  char formatted[96];
  std::snprintf(formatted, sizeof formatted, "%04d:%02d:%02d %02d:%02d:%02d", year, mon, day, hour, minute, second);
  std::memcpy(date, formatted, sizeof date - 1);
  date[sizeof date - 1] = '\0';
  return true;
}

MediaDate DateFromIdit(BlockReader& reader, const RiffChunk& chunk) {
  char text[kMaxDateText];
  const size_t length = static_cast<size_t>(chunk.length < sizeof text ? chunk.length : sizeof text);
  char date[20];
  if (!reader.Read(chunk.data, text, length) || !ConvertIdit(text, length, date)) {
    return NoDate("an IDIT chunk that holds no date");
  }
  return Found(DateSource::kAviIdit, date);
}

// The EXIF of a stream header's strd chunk, where it holds one.
bool DateFromStreamData(BlockReader& reader, const RiffChunk& strl, MediaDate* date) {
  uint64_t at = strl.data + 4;
  RiffChunk chunk;
  for (int i = 0; i < kMaxRiffChunks && ReadRiffChunk(reader, at, strl.data + strl.length, &chunk) == RiffRead::kWhole; ++i) {
    const unsigned char* tag = chunk.length > kAviExifIfd0 ? reader.View(chunk.data, 4) : nullptr;
    if (Is(chunk, "strd") && tag && std::memcmp(tag, "AVIF", 4) == 0) {
      TiffDirectories tiff(reader, chunk.data, chunk.length);
      tiff.SetBigEndian(false);
      *date = WalkIfd0(tiff, kAviExifIfd0);
      return true;
    }
    at = chunk.End();
  }
  return false;
}

}  // namespace

MediaDate ReadWebpDate(MediaSource& source) {
  BlockReader reader(source);
  uint64_t end = 0;
  if (!IsRiffForm(reader, "WEBP", &end)) return Malformed("no RIFF WEBP header");
  uint64_t at = 12;
  for (int i = 0; i < kMaxRiffChunks; ++i) {
    RiffChunk chunk;
    const RiffRead read = ReadRiffChunk(reader, at, end, &chunk);
    if (read == RiffRead::kEnd) return NoDate("no EXIF chunk");
    if (read == RiffRead::kCutShort) return Malformed("WebP chunk runs past the end of the file");
    if (Is(chunk, "EXIF")) return WalkExifRecord(reader, chunk.data, chunk.length);
    at = chunk.End();
  }
  return Malformed("too many WebP chunks");
}

MediaDate ReadAviDate(MediaSource& source) {
  BlockReader reader(source);
  uint64_t end = 0;
  if (!IsRiffForm(reader, "AVI ", &end)) return Malformed("no RIFF AVI header");
  RiffChunk hdrl;
  if (ReadRiffChunk(reader, 12, end, &hdrl) != RiffRead::kWhole || !IsList(reader, hdrl, "hdrl")) {
    return Malformed("no AVI header list first");
  }
  MediaDate fromStream = NoDate("no IDIT chunk or stream EXIF in the AVI header");
  bool streamDated = false;
  uint64_t at = hdrl.data + 4;
  for (int i = 0; i < kMaxRiffChunks; ++i) {
    RiffChunk chunk;
    const RiffRead read = ReadRiffChunk(reader, at, hdrl.data + hdrl.length, &chunk);
    if (read == RiffRead::kEnd) break;
    if (read == RiffRead::kCutShort) return Malformed("AVI header chunk runs past its list");
    if (Is(chunk, "IDIT")) return DateFromIdit(reader, chunk);
    if (!streamDated && IsList(reader, chunk, "strl")) streamDated = DateFromStreamData(reader, chunk, &fromStream);
    at = chunk.End();
  }
  return fromStream;
}

}  // namespace media
