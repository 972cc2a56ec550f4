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
                                   : after[0] != '\0' && std::strchr("_- T.", after[0]) &&
                                         ReadTime(after + 1, &hour, &minute, &second);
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
