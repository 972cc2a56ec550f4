// MP4 and QuickTime: Apple's creation-date key in moov/meta, which carries
// the wall-clock time where the video was taken; else the movie header's
// creation time, a UTC instant, shown as this machine's local time. moov
// may stand before or after the media data.
#include <cstring>
#include <string>

#include "bmff_box.h"
#include "date_result.h"
#include "local_time.h"
#include "quicktime_keys.h"

namespace media {

namespace {

constexpr char kCreationDateKey[] = "com.apple.quicktime.creationdate";
// Seconds from 1904-01-01 (the movie header's epoch) to 1970-01-01, UTC.
constexpr uint64_t kEpochDifference = 2082844800;
// An ISO date with its zone and fractions is a few dozen characters.
constexpr size_t kMaxDateText = 64;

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

// Apple's key in moov/meta (QuickTime's meta, with or without ISO's
// version and flags).
bool ReadCreationDate(BlockReader& reader, const Box& moov, char (&text)[20]) {
  Box meta;
  std::string value;
  return FindBox(reader, moov.payload, moov.end, "meta", &meta) == FindResult::kFound &&
         ReadQuickTimeKeyText(reader, meta, kCreationDateKey, kMaxDateText, &value) &&
         ConvertIsoDate(value.data(), value.size(), text);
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
