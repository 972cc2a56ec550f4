#include "archive_name.h"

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
    {0, 4, kFirstCaptureYear, kLastCaptureYear, "year"},  {5, 2, 1, 12, "month"},   {8, 2, 1, 31, "day"},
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

namespace {

// Writes a name into a caller's buffer the way snprintf would, without its
// format parsing: names are made for every file filed.
class NameWriter {
 public:
  NameWriter(char* buffer, size_t size) : begin_(buffer), at_(buffer), end_(buffer + size) {}

  void Text(const char* text) {
    while (*text) Char(*text++);
  }

  void Char(char c) {
    if (at_ < end_) *at_ = c;
    ++at_;
    ++length_;
  }

  // value as "%0<width>d" prints it: the sign counts in the width.
  void Number(int value, int width) {
    const bool negative = value < 0;
    unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (negative) Char('-');
    for (int pad = width - count - (negative ? 1 : 0); pad > 0; --pad) Char('0');
    while (count) Char(digits[--count]);
  }

  // Ends the text: false, with the buffer holding as much as fits, when it
  // did not fit.
  bool Finish() {
    const size_t size = static_cast<size_t>(end_ - begin_);
    if (size == 0) return false;
    begin_[length_ < size ? length_ : size - 1] = '\0';
    return length_ < size;
  }

 private:
  char* const begin_;
  char* at_;
  char* const end_;
  size_t length_ = 0;
};

}  // namespace

bool FormatArchiveName(const CaptureTime& t, int number, const char* extension, char separator, bool folders,
                       char* name, size_t size) {
  using F = CaptureField;
  NameWriter out(name, size);
  if (folders) {
    out.Number(t[F::kYear], 4);
    out.Char(separator);
    out.Number(t[F::kMonth], 2);
    out.Char(separator);
    out.Number(t[F::kDay], 2);
    out.Char(separator);
  }
  out.Number(t[F::kYear], 4);
  out.Number(t[F::kMonth], 2);
  out.Number(t[F::kDay], 2);
  out.Char('-');
  out.Number(t[F::kHour], 2);
  out.Number(t[F::kMinute], 2);
  out.Number(t[F::kSecond], 2);
  out.Char('-');
  out.Number(number, 2);
  out.Text(extension);
  return out.Finish();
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
  char date[20] = "0000:00:00 00:00:00";
  const size_t fieldInName[kFieldCount] = {0, 4, 6, 9, 11, 13};
  for (int i = 0; i < kFieldCount; ++i) std::memcpy(date + kDateFields[i].first, name + fieldInName[i], kDateFields[i].length);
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
