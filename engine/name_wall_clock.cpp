/*
 * Turns a dated moment and its zone into the 19-character text of a name's time, and puts offsets
 * and zones into words. NameWallClock adds the offset to a UTC instant, and FormatClockSeconds
 * checks the sum and works out the date in integers alone, so this machine's zone has no say in
 * it.
 */
#include "name_wall_clock.h"

#include <cstdio>

namespace {

// 9999-12-31 23:59:59: beyond it the text would not have four-digit years.
constexpr int64_t kLastSecond = 253402300799;

}  // namespace

bool FormatClockSeconds(int64_t seconds, char (&text)[20]) {
  // Negative seconds must go before the divisions below, which round toward zero and would give a
  // wrong day.
  if (seconds < 0 || seconds > kLastSecond) return false;
  // Days to the civil date, in the proleptic Gregorian calendar (eras of
  // 400 years from 0000-03-01).
  const int64_t days = seconds / 86400 + 719468;
  const int64_t era = days / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Leap days are taken out before dividing by 365: day 1460, the 29 February that ends year 3,
  // gives 1459 / 365 = 3, not 4.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Years here begin on 1 March, so a leap day comes last. For 1970-01-01 dayOfYear is 306 and
  // shifted 10, which gives day 1 and month 1; January and February then add 1 to the year.
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  const int64_t second = seconds % 86400;
  const int n = std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", year, month, day,
                              static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                              static_cast<int>(second % 60));
  return n == 19;
}

bool NameWallClock(const DatedMoment& moment, const ZoneChoice& zone, char (&text)[20]) {
  if (!moment.isUtc) {
    for (size_t i = 0; i < sizeof text; ++i) text[i] = moment.wallClock[i];
    return true;
  }
  if (zone.from == ZoneFrom::kWallClock) return FormatClockSeconds(moment.utcSeconds, text);
  return FormatClockSeconds(moment.utcSeconds + zone.offsetSeconds, text);
}

std::string UtcOffsetText(int seconds) {
  // The sign is taken off first so that hours and minutes both divide as positives: -19800 gives
  // "-05:30".
  const int magnitude = seconds < 0 ? -seconds : seconds;
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600 % 100, magnitude / 60 % 60);
  return text;
}

std::string ZoneWords(const ZoneChoice& zone) {
  const std::string offset = UtcOffsetText(zone.offsetSeconds);
  const std::string whence = zone.whence.empty() ? "" : " (" + zone.whence + ")";
  switch (zone.from) {
    // An unknown offset is left out, as its 0 would read as a recorded +00:00.
    case ZoneFrom::kWallClock:
      return (zone.offsetKnown ? "its own wall clock, recorded at " + offset : std::string("its own wall clock")) +
             whence;
    case ZoneFrom::kFileOffset: return offset + " from its own offset" + whence;
    case ZoneFrom::kDevicePhotos: return offset + " from its device's photos beside it" + whence;
    case ZoneFrom::kFolderPhotos: return offset + " from the photos beside it" + whence;
    case ZoneFrom::kUserZone: return offset + " from --zone" + whence;
    case ZoneFrom::kMachineZone: return zone.offsetKnown ? offset + " from this machine's zone" : "this machine's zone";
  }
  return offset;
}
