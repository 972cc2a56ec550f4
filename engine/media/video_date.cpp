// MP4 and QuickTime: Apple's creation-date key in moov/meta, which carries
// the wall-clock time where the video was taken; else the movie header's
// creation time, a UTC instant, shown as this machine's local time. moov
// may stand before or after the media data.
#include <cstring>

#include "bmff_box.h"
#include "date_result.h"
#include "local_time.h"
#include "payload_cursor.h"

namespace media {

namespace {

constexpr char kCreationDateKey[] = "com.apple.quicktime.creationdate";
// Seconds from 1904-01-01 (the movie header's epoch) to 1970-01-01, UTC.
constexpr uint64_t kEpochDifference = 2082844800;
// Phones write a handful of keys; more is damage.
constexpr uint32_t kMaxKeys = 1024;

// The 1-based index of the creation-date key in a keys payload, or 0.
uint32_t FindCreationDateKey(const unsigned char* data, size_t length) {
  Cursor in(data, length);
  in.Take(4);  // version and flags
  uint64_t count = in.Number(4);
  if (count > kMaxKeys) return 0;
  for (uint32_t index = 1; index <= count && in.ok(); ++index) {
    size_t start = in.position();
    uint64_t size = in.Number(4);
    const unsigned char* space = in.Take(4);
    if (!in.ok() || size < 8 || size > length - start) return 0;
    size_t nameLength = static_cast<size_t>(size) - 8;
    const unsigned char* name = in.Take(nameLength);
    if (name && std::memcmp(space, "mdta", 4) == 0 && nameLength == sizeof kCreationDateKey - 1 &&
        std::memcmp(name, kCreationDateKey, nameLength) == 0) {
      return index;
    }
  }
  return 0;
}

bool IsDigits(const char* p, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return true;
}

// "YYYY-MM-DDTHH:MM:SS" and whatever zone follows, to the date text; the
// wall-clock part is kept as it is.
bool ConvertIsoDate(const char* iso, size_t length, char (&text)[20]) {
  if (length < 19 || !IsDigits(iso, 4) || iso[4] != '-' || !IsDigits(iso + 5, 2) || iso[7] != '-' ||
      !IsDigits(iso + 8, 2) || (iso[10] != 'T' && iso[10] != ' ') || !IsDigits(iso + 11, 2) || iso[13] != ':' ||
      !IsDigits(iso + 14, 2) || iso[16] != ':' || !IsDigits(iso + 17, 2)) {
    return false;
  }
  std::memcpy(text, iso, 19);
  text[4] = text[7] = ':';
  text[10] = ' ';
  text[19] = '\0';
  return true;
}

// Apple's key: moov/meta (QuickTime's meta, with or without ISO's version
// and flags) -> keys names it, ilst holds its value under its index.
bool ReadCreationDate(BlockReader& reader, const Box& moov, char (&text)[20]) {
  Box meta, keys, ilst, item, data;
  if (FindBox(reader, moov.payload, moov.end, "meta", &meta) != FindResult::kFound) return false;
  uint64_t children = MetaChildren(reader, meta);
  if (children > meta.end || FindBox(reader, children, meta.end, "keys", &keys) != FindResult::kFound ||
      FindBox(reader, children, meta.end, "ilst", &ilst) != FindResult::kFound) {
    return false;
  }
  size_t length = 0;
  std::unique_ptr<unsigned char[]> table = LoadPayload(reader, keys, &length);
  uint32_t index = table ? FindCreationDateKey(table.get(), length) : 0;
  if (index == 0) return false;
  const char type[4] = {static_cast<char>(index >> 24), static_cast<char>(index >> 16), static_cast<char>(index >> 8),
                        static_cast<char>(index)};
  if (FindBox(reader, ilst.payload, ilst.end, type, &item) != FindResult::kFound ||
      FindBox(reader, item.payload, item.end, "data", &data) != FindResult::kFound) {
    return false;
  }
  // Type indicator (1: UTF-8) and locale, then the text.
  char value[8 + 19];
  if (!ReadPayload(reader, data, 0, value, sizeof value) || Be32(reinterpret_cast<unsigned char*>(value)) != 1) {
    return false;
  }
  return ConvertIsoDate(value + 8, sizeof value - 8, text);
}

}  // namespace

MediaDate ReadVideoDate(MediaSource& source) {
  BlockReader reader(source);
  Box moov, mvhd;
  FindResult found = FindBox(reader, 0, reader.Size(), "moov", &moov);
  if (found != FindResult::kFound) return found == FindResult::kMissing ? NoDate("no moov box") : Malformed("box broken");

  char text[20];
  if (ReadCreationDate(reader, moov, text)) return Found(DateSource::kQuickTimeCreationDate, text);

  found = FindBox(reader, moov.payload, moov.end, "mvhd", &mvhd);
  if (found != FindResult::kFound) return found == FindResult::kMissing ? Malformed("no movie header") : Malformed("box broken");
  unsigned char head[12];
  if (!ReadPayload(reader, mvhd, 0, head, sizeof head)) return Malformed("movie header cut short");
  uint64_t created = head[0] == 1 ? Be64(head + 4) : Be32(head + 4);
  if (created == 0) return NoDate("no creation time in the movie header");
  if (created < kEpochDifference || !FormatLocalTime(static_cast<int64_t>(created - kEpochDifference), text)) {
    return NoDate("movie header's creation time out of range");
  }
  MediaDate date = Found(DateSource::kMvhd, text);
  date.hasUtc = true;
  date.utcSeconds = static_cast<int64_t>(created - kEpochDifference);
  return date;
}

}  // namespace media
