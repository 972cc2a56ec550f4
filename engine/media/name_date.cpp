#include "name_date.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace media {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number in count digits at p, or -1 when one of them is not a digit.
int Number(const char* p, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    if (!IsDigit(p[i])) return -1;
    value = value * 10 + (p[i] - '0');
  }
  return value;
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Reads three two-digit fields at p, with sep between them when sep is not
// '\0'; answers the bytes taken, 0 when the form does not match. Reads no
// byte behind a terminator: each test stops at the first one that fails.
int ReadTriple(const char* p, char sep, int* a, int* b, int* c) {
  int fields[3];
  const char* q = p;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && sep) {
      if (*q != sep) return 0;
      ++q;
    }
    fields[i] = Number(q, 2);
    if (fields[i] < 0) return 0;
    q += 2;
  }
  *a = fields[0];
  *b = fields[1];
  *c = fields[2];
  return static_cast<int>(q - p);
}

// A date at p, YYYYMMDD or YYYY-MM-DD: its fields and its length, or 0.
int ReadDate(const char* p, int* year, int* month, int* day) {
  *year = Number(p, 4);
  if (!InRange(*year, 1900, 2099)) return 0;
  // The year's last two digits, then month and day, with or without dashes.
  int yearEnd;
  int taken = ReadTriple(p + 2, p[4] == '-' ? '-' : '\0', &yearEnd, month, day);
  if (taken == 0 || !InRange(*month, 1, 12) || !InRange(*day, 1, 31)) return 0;
  return taken + 2;
}

// A time at p: true with its fields when one stands there and no other
// digit follows it but three of milliseconds.
bool ReadTime(const char* p, int* hour, int* minute, int* second) {
  int taken = 0;
  for (char sep : {'\0', '.', '-', ':'}) {
    taken = ReadTriple(p, sep, hour, minute, second);
    if (taken) break;
  }
  if (!taken || !InRange(*hour, 0, 23) || !InRange(*minute, 0, 59) || !InRange(*second, 0, 59)) return false;
  const char* rest = p + taken;
  if (IsDigit(rest[0]) && Number(rest, 3) >= 0) rest += 3;
  return !IsDigit(rest[0]);
}

// After "AM" or "PM" (any case) at p, preceded by a space or the narrow
// no-break space macOS writes: the hour of the 24-hour clock for hour, or
// -1 when no such mark stands there or hour is no 12-hour clock's.
int ReadMeridiem(const char* p, int hour) {
  int gap = p[0] == ' ' ? 1 : std::strncmp(p, "\xE2\x80\xAF", 3) == 0 ? 3 : 0;
  if (gap == 0) return -1;
  const char* mark = p + gap;
  char first = static_cast<char>(mark[0] | 0x20);
  if ((first != 'a' && first != 'p') || (mark[1] | 0x20) != 'm' || IsDigit(mark[2]) || !InRange(hour, 1, 12)) return -1;
  return (hour % 12) + (first == 'p' ? 12 : 0);
}

// macOS's " at H.MM.SS" behind a screenshot's date, on a 24-hour clock or
// a 12-hour one with AM or PM ("Screen Shot 2019-01-02 at 3.04.05 PM").
bool ReadAtTime(const char* p, int* hour, int* minute, int* second) {
  if (std::strncmp(p, " at ", 4) != 0) return false;
  p += 4;
  int hourDigits = IsDigit(p[0]) && IsDigit(p[1]) ? 2 : IsDigit(p[0]) ? 1 : 0;
  if (hourDigits == 0 || p[hourDigits] != '.') return false;
  *hour = Number(p, hourDigits);
  const char* q = p + hourDigits + 1;
  *minute = Number(q, 2);
  if (*minute < 0 || q[2] != '.') return false;
  *second = Number(q + 3, 2);
  if (*second < 0 || IsDigit(q[5])) return false;
  int clock24 = ReadMeridiem(q + 5, *hour);
  if (clock24 >= 0) *hour = clock24;
  return InRange(*hour, 0, 23) && InRange(*minute, 0, 59) && InRange(*second, 0, 59);
}

}  // namespace

NameDate ParseNameDate(const char* name) {
  NameDate result;
  size_t length = std::strlen(name);
  for (size_t i = 0; i + 8 <= length; ++i) {
    if (i > 0 && IsDigit(name[i - 1])) continue;
    int year, month, day;
    int taken = ReadDate(name + i, &year, &month, &day);
    if (taken == 0) continue;
    const char* after = name + i + taken;
    int hour, minute, second;
    bool timed = IsDigit(after[0]) ? ReadTime(after, &hour, &minute, &second)
                                   : ReadAtTime(after, &hour, &minute, &second) ||
                                         (after[0] != '\0' && std::strchr("_- T.", after[0]) &&
                                          ReadTime(after + 1, &hour, &minute, &second));
    if (timed) {
      result.outcome = NameDateOutcome::kDateTime;
      std::snprintf(result.text, sizeof result.text, "%04d:%02d:%02d %02d:%02d:%02d", year, month, day, hour, minute,
                    second);
      return result;
    }
    // A date run on by other digits is no date at all.
    if (!IsDigit(after[0]) && result.outcome == NameDateOutcome::kNone) {
      result.outcome = NameDateOutcome::kDateOnly;
      std::snprintf(result.text, sizeof result.text, "%04d:%02d:%02d", year, month, day);
    }
  }
  return result;
}

}  // namespace media
