#include "archive_name.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/media_kind.h"

namespace {

constexpr int kFieldCount = static_cast<int>(CaptureField::kCount);

// Where each field lies in "YYYY:MM:DD HH:MM:SS" and what it may hold, in
// the order the fields are tested.
struct DateField {
  size_t first;
  size_t length;
  int low;
  int high;
  const char* name;
};
constexpr DateField kDateFields[kFieldCount] = {
    {0, 4, 1950, 2100, "year"},  {5, 2, 1, 12, "month"},   {8, 2, 1, 31, "day"},
    {11, 2, 0, 23, "hour"},      {14, 2, 0, 59, "minute"}, {17, 2, 0, 59, "second"},
};

// The longest name before its extension, "YYYYMMDD-HHMMSS-NNN"; the
// shortest has two digits for the number.
constexpr size_t kStemSize = 19;

bool InRange(int i, int value) { return value >= kDateFields[i].low && value <= kDateFields[i].high; }

}  // namespace

bool CaptureTime::operator==(const CaptureTime& other) const {
  return std::memcmp(fields, other.fields, sizeof fields) == 0;
}

CaptureField ReadCaptureTime(const char (&date)[20], CaptureTime* time) {
  for (int i = 0; i < kFieldCount; ++i) {
    char text[5] = {};
    std::memcpy(text, date + kDateFields[i].first, kDateFields[i].length);
    time->fields[i] = std::atoi(text);
    if (!InRange(i, time->fields[i])) return static_cast<CaptureField>(i);
  }
  return CaptureField::kNone;
}

std::string DescribeBadField(const char (&date)[20], const CaptureTime& time, CaptureField field) {
  return std::string(CaptureFieldName(field)) + ' ' + std::to_string(time[field]) + " in \"" + date + '"';
}

const char* CaptureFieldName(CaptureField field) {
  int i = static_cast<int>(field);
  return i >= 0 && i < kFieldCount ? kDateFields[i].name : "";
}

bool FormatArchiveName(const CaptureTime& t, int number, const char* extension, char separator, bool folders,
                       char* name, size_t size) {
  using F = CaptureField;
  int n = folders ? std::snprintf(name, size, "%04d%c%02d%c%02d%c%04d%02d%02d-%02d%02d%02d-%02d%s", t[F::kYear],
                                  separator, t[F::kMonth], separator, t[F::kDay], separator, t[F::kYear],
                                  t[F::kMonth], t[F::kDay], t[F::kHour], t[F::kMinute], t[F::kSecond], number, extension)
                  : std::snprintf(name, size, "%04d%02d%02d-%02d%02d%02d-%02d%s", t[F::kYear], t[F::kMonth],
                                  t[F::kDay], t[F::kHour], t[F::kMinute], t[F::kSecond], number, extension);
  return n >= 0 && static_cast<size_t>(n) < size;
}

bool IsDateFolderName(const char* name, CaptureField field) {
  // Only the date's fields name folders.
  if (field != CaptureField::kYear && field != CaptureField::kMonth && field != CaptureField::kDay) return false;
  int i = static_cast<int>(field);
  // All digits and exactly the field's width: the spelling FormatArchiveName
  // gives every value in range.
  if (std::strlen(name) != kDateFields[i].length) return false;
  for (const char* c = name; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return InRange(i, std::atoi(name));
}

bool ParseArchiveFileName(const char* name, CaptureTime* time, int* number, std::string* extension) {
  // "YYYYMMDD-HHMMSS-" and two or three digits, then the extension from the
  // first period on. Digits are taken loosely here; formatting them back and
  // comparing byte for byte then rejects every spelling the filing would
  // not write.
  const char* period = std::strchr(name, '.');
  if (!period || !media::IsArchiveExtension(period)) return false;
  const size_t stem = static_cast<size_t>(period - name);
  if (stem < kStemSize - 1 || stem > kStemSize) return false;
  for (size_t i = 0; i < stem; ++i) {
    bool dash = i == 8 || i == 15;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  // "YYYYMMDD-HHMMSS-" read into the date text's layout.
  char date[20] = {};
  std::snprintf(date, sizeof date, "%.4s:%.2s:%.2s %.2s:%.2s:%.2s", name, name + 4, name + 6, name + 9, name + 11,
                name + 13);
  if (ReadCaptureTime(date, time) != CaptureField::kNone) return false;
  *number = std::atoi(name + 16);
  if (*number > kLastPhotoNumber) return false;
  char again[64];
  if (!FormatArchiveName(*time, *number, period, '/', false, again, sizeof again) || std::strcmp(again, name) != 0) {
    return false;
  }
  *extension = period;
  return true;
}
