/*
 * Counts days with integer arithmetic alone, then adds the time of day; no field is range-checked.
 */
#include "capture_seconds.h"

int64_t DaysSinceEpoch(int year, int month, int day) {
  // Years start in March here, which puts the leap day last: March 1 is dayOfYear 0, April 1 is
  // 31.
  int64_t y = month <= 2 ? year - 1 : year;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yearOfEra = y - era * 400;
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int64_t CaptureSeconds(const CaptureTime& t) {
  int64_t days = DaysSinceEpoch(t[CaptureField::kYear], t[CaptureField::kMonth], t[CaptureField::kDay]);
  return days * 86400 + t[CaptureField::kHour] * 3600 + t[CaptureField::kMinute] * 60 + t[CaptureField::kSecond];
}
