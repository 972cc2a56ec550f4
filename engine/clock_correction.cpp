/*
 * Works out by how many seconds a camera's clock was off, which camera that holds for, and what a
 * date becomes once shifted. The offset is either parsed from text or taken as the difference
 * between a reference file's own date and a given true time. Shifting turns the date's fields into
 * a count of seconds, adds the offset and turns the sum back into fields. Camera names and serials
 * are stored as given and folded only when compared.
 */
#include "clock_correction.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "ansi_path.h"
#include "capture_seconds.h"
#include "media_filing_date.h"
#include "media_kind.h"
#include "os.h"
#include "source_media.h"

namespace {

constexpr int64_t kMaxDays = 3660;

// Lower case, blanks folded to one, none at either end: how camera names
// are compared.
std::string Folded(const std::string& text) {
  std::string folded;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t';
    // Dropping a blank at the start or after another blank leaves at most one at the end, which
    // the pop after the loop removes: "  Make   X1 " becomes "make x1".
    if (blank && (folded.empty() || folded.back() == ' ')) continue;
    folded += blank ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

// Reads minDigits to maxDigits digits at *p into *value, moving *p past
// them: false when there are fewer or more, or the number is above max.
bool ReadNumber(const char** p, int minDigits, int maxDigits, int64_t max, int64_t* value) {
  int digits = 0;
  *value = 0;
  // The digit limit stops the loop before a long run of digits could overflow the value.
  for (; std::isdigit(static_cast<unsigned char>(**p)); ++*p, ++digits) {
    if (digits == maxDigits) return false;
    *value = *value * 10 + (**p - '0');
  }
  return digits >= minDigits && *value <= max;
}

// "[D ]HH:MM[:SS]" at p, the sign read, in seconds; false for any other text.
bool ReadSpan(const char* p, int64_t* seconds) {
  int64_t days = 0, hours = 0, minutes = 0, rest = 0;
  const char* afterDays = p;
  // A number counts as days only when a blank follows. In "12:30" the 12 is read here, but the
  // colon sends it back to be read as hours, since p has not moved.
  if (ReadNumber(&afterDays, 1, 4, kMaxDays, &days) && *afterDays == ' ') {
    p = afterDays + 1;
  } else {
    days = 0;
  }
  if (!ReadNumber(&p, 1, 2, 23, &hours) || *p++ != ':' || !ReadNumber(&p, 2, 2, 59, &minutes)) return false;
  if (*p == ':') {
    ++p;
    if (!ReadNumber(&p, 2, 2, 59, &rest)) return false;
  }
  *seconds = ((days * 24 + hours) * 60 + minutes) * 60 + rest;
  // Anything left after the last number makes the whole text invalid. "1 02:30" gives ((24 + 2) *
  // 60 + 30) * 60 = 95400 seconds.
  return *p == '\0';
}

}  // namespace

// A serial, when set, decides alone, even if a camera name is set too; with neither, the
// correction holds for every camera. A name matches make and model together or the model alone, so
// a file that gives no model never matches by name.
bool ClockCorrection::IsFor(const media::CameraIdentity& identity) const {
  if (!serial.empty()) return Folded(identity.serial) == Folded(serial);
  if (cameraName.empty()) return true;
  const std::string wanted = Folded(cameraName);
  return !identity.model.empty() &&
         (wanted == Folded(identity.make + " " + identity.model) || wanted == Folded(identity.model));
}

std::string ClockCorrection::CameraText() const {
  if (!serial.empty()) return "camera serial " + serial;
  return cameraName.empty() ? "every camera" : "camera " + cameraName;
}

// A source not listed here counts as not set by the camera's clock, so a new DateSource value
// stays outside until it is added.
bool IsCameraClockDate(media::DateSource source) {
  switch (source) {
    case media::DateSource::kExifDateTimeOriginal:
    case media::DateSource::kExifDateTimeDigitized:
    case media::DateSource::kQuickTimeCreationDate:
    case media::DateSource::kMvhd:
    case media::DateSource::kAviIdit:
    case media::DateSource::kMdpm: return true;
    default: return false;
  }
}

// The sign is required and is tested first, so empty text fails before text + 1 is read. On
// failure *seconds keeps its old value. "-01:30" gives -5400.
bool ParseClockOffset(const char* text, int64_t* seconds, std::string* error) {
  int64_t span = 0;
  if ((text[0] != '+' && text[0] != '-') || !ReadSpan(text + 1, &span)) {
    *error = std::string("--clock-offset ") + text + ": not of the form +HH:MM, -HH:MM:SS or +D HH:MM[:SS] "
             "(hours to 23, minutes and seconds to 59)";
    return false;
  }
  *seconds = text[0] == '-' ? -span : span;
  return true;
}

// Gives text that ParseClockOffset reads back to the same number, as long as the days are within
// its limit: -95400 becomes "-1 02:30". Days and seconds are left out when zero, and an offset of
// 0 reads "+00:00".
std::string ClockOffsetText(int64_t seconds) {
  const int64_t magnitude = seconds < 0 ? -seconds : seconds;
  const int64_t days = magnitude / 86400;
  const int hours = static_cast<int>(magnitude / 3600 % 24), minutes = static_cast<int>(magnitude / 60 % 60),
            rest = static_cast<int>(magnitude % 60);
  char text[48];
  int at = std::snprintf(text, sizeof text, "%c", seconds < 0 ? '-' : '+');
  if (days > 0) at += std::snprintf(text + at, sizeof text - at, "%lld ", static_cast<long long>(days));
  at += std::snprintf(text + at, sizeof text - at, "%02d:%02d", hours, minutes);
  if (rest > 0) std::snprintf(text + at, sizeof text - at, ":%02d", rest);
  return text;
}

// The folded value only serves to refuse a camera that is empty or all blanks; what is stored is
// the text as given, without the "serial=" prefix. Only one of the two fields is set and the other
// is left as it was.
bool ParseClockCamera(const char* text, ClockCorrection* correction, std::string* error) {
  const std::string given = text;
  const bool bySerial = given.compare(0, 7, "serial=") == 0;
  const std::string value = Folded(bySerial ? given.substr(7) : given);
  if (value.empty()) {
    *error = "--clock-camera needs a camera: \"MAKE MODEL\" as its photos' EXIF names it, or serial=NNN";
    return false;
  }
  (bySerial ? correction->serial : correction->cameraName) = bySerial ? given.substr(7) : given;
  return true;
}

bool ParseTrueTime(const char* text, CaptureTime* time, std::string* error) {
  const std::string given = text;
  // The length is settled first, so the loop below stays within kForm and the date buffer.
  bool ok = given.size() == 19;
  static const char kForm[] = "dddd-dd-ddTdd:dd:dd";
  for (size_t i = 0; ok && i < given.size(); ++i) {
    ok = kForm[i] == 'd' ? std::isdigit(static_cast<unsigned char>(given[i])) != 0
                         : given[i] == kForm[i] || (kForm[i] == 'T' && (given[i] == ' ' || given[i] == 't'));
  }
  char date[20] = {};
  for (size_t i = 0; ok && i < 19; ++i) date[i] = given[i];
  // The dashes and the T can stay in the text, because ReadCaptureTime skips over separators. It
  // checks the ranges, which the digit pattern above does not.
  ok = ok && ReadCaptureTime(date, time) == CaptureField::kNone;
  if (!ok) *error = "--clock-reference: the true time " + given + " is not a time of the form YYYY-MM-DDTHH:MM:SS";
  return ok;
}

CaptureTime ShiftCaptureTime(const CaptureTime& t, int64_t seconds) {
  const int64_t moved = CaptureSeconds(t) + seconds;
  int64_t days = moved / 86400, inDay = moved % 86400;
  // Division rounds toward zero, so a moment before 1970 leaves a negative rest. One second before
  // the epoch gives day 0 and rest -1, corrected to day -1 and 86399, which is 23:59:59 on
  // 1969-12-31.
  if (inDay < 0) {
    inDay += 86400;
    --days;
  }
  // The civil date of a day count (the inverse of DaysSinceEpoch).
  const int64_t z = days + 719468;
  // Days are counted from 0000-03-01 in eras of 400 years, 146097 days each. Years that begin in
  // March put the leap day last, so it does not move the other months. Subtracting 146096 first
  // makes the division round down for negative counts.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0. For 1970-01-01 the day of the year is 306, so mp is 1532 / 153 =
  // 10, the month is 1 and the day is 306 - 306 + 1 = 1.
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  CaptureTime shifted{};
  // January and February belong to the March-based year before, hence the added 1: 369 + 4 * 400 +
  // 1 = 1970.
  shifted.fields[0] = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  shifted.fields[1] = static_cast<int>(month);
  shifted.fields[2] = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  shifted.fields[3] = static_cast<int>(inDay / 3600);
  shifted.fields[4] = static_cast<int>(inDay / 60 % 60);
  shifted.fields[5] = static_cast<int>(inDay % 60);
  return shifted;
}

// False when the date can't be read or when the shift takes it out of the years ReadCaptureTime
// accepts. In the second case moved has already been written, so its text is to be used only on
// true.
bool ShiftDateText(const char (&date)[20], int64_t seconds, char (&moved)[20]) {
  CaptureTime t;
  if (ReadCaptureTime(date, &t) != CaptureField::kNone) return false;
  const CaptureTime s = ShiftCaptureTime(t, seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", s.fields[0], s.fields[1], s.fields[2],
                s.fields[3], s.fields[4], s.fields[5]);
  for (size_t i = 0; i < sizeof moved; ++i) moved[i] = i + 1 < sizeof moved ? text[i] : '\0';
  CaptureTime check;
  return ReadCaptureTime(moved, &check) == CaptureField::kNone;
}

// Every failure returns before correction is touched, so the caller's values survive it.
bool CorrectionFromReference(const char* path, const CaptureTime& trueTime, ClockCorrection* correction,
                             std::string* error) {
  const std::string which = std::string("--clock-reference ") + path + ": ";
  const media::MediaType* type = media::FindMediaType(ansi_path::Extension(path));
  os::SourceFile source;
  os::Error openError;
  // The open is tried only for a known type, so the message below has an open error to show
  // whenever type is set.
  if (!type || !source.Open(path, nullptr, &openError)) {
    *error = which + (type ? openError.Message() : "not a photo or video this tool files");
    return false;
  }
  const MediaFilingDate dated = ReadMediaFilingDate(path, *type, source, false);
  CaptureTime camera;
  // A date from any other source says nothing about how far the camera's clock was off, so it
  // can't serve as the reference.
  if (!dated.found || !IsCameraClockDate(dated.source) || ReadCaptureTime(dated.text, &camera) != CaptureField::kNone) {
    *error = which + "holds no date by its camera's clock" + (dated.detail.empty() ? "" : " (" + dated.detail + ")");
    return false;
  }
  SourceMedia bytes(source);
  const media::CameraIdentity identity = media::ReadCameraIdentity(dated.type->kind, bytes);
  // A camera already chosen is kept. Otherwise the reference file names it, by serial if it has
  // one, since a make and model may be shared by several cameras.
  if (correction->cameraName.empty() && correction->serial.empty()) {
    if (!identity.serial.empty()) {
      correction->serial = identity.serial;
    } else if (!identity.model.empty()) {
      correction->cameraName = identity.make.empty() ? identity.model : identity.make + " " + identity.model;
    } else {
      *error = which + "names no camera (no EXIF Make, Model or serial): give --clock-camera, or --clock-offset";
      return false;
    }
  }
  // The offset is what must be added to the camera's time: a true time of 12:00:00 against a
  // camera's 11:58:30 gives +90.
  correction->seconds = CaptureSeconds(trueTime) - CaptureSeconds(camera);
  correction->given = true;
  return true;
}
