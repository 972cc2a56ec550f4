/*
 * Keeps one flag for each possible year, month and day folder in a single flat array: the years
 * first, then the months, then the days. IndexOf turns a date and a folder depth into a position
 * there; a date out of range reads as unmarked, and marking or clearing it does nothing.
 */
#include "date_folder_marks.h"

namespace {

constexpr int kYears = kLastCaptureYear - kFirstCaptureYear + 1;
constexpr int kMonthsInYear = 12;
constexpr int kDaysInMonth = 31;  // every month is given 31 days, as the names allow
constexpr int kMonthsStart = kYears;
constexpr int kDaysStart = kMonthsStart + kYears * kMonthsInYear;
constexpr int kMarks = kDaysStart + kYears * kMonthsInYear * kDaysInMonth;

// The bit of t's folder of levels, or -1 when t is out of range.
int IndexOf(const CaptureTime& t, int levels) {
  using F = CaptureField;
  const int year = t[F::kYear] - kFirstCaptureYear;
  const int month = t[F::kMonth] - 1;
  const int day = t[F::kDay] - 1;
  if (year < 0 || year >= kYears) return -1;
  if (levels == 1) return year;
  if (month < 0 || month >= kMonthsInYear) return -1;
  if (levels == 2) return kMonthsStart + year * kMonthsInYear + month;
  if (levels != 3 || day < 0 || day >= kDaysInMonth) return -1;
  // For 5 March of the third year, year is 2, month 2 and day 4: (2 * 12 + 2) * 31 + 4 = 810
  // places past kDaysStart.
  return kDaysStart + (year * kMonthsInYear + month) * kDaysInMonth + day;
}

}  // namespace

DateFolderMarks::DateFolderMarks() : marks_(kMarks, false) {}

bool DateFolderMarks::Has(const CaptureTime& t, int levels) const {
  const int index = IndexOf(t, levels);
  return index >= 0 && marks_[static_cast<size_t>(index)];
}

void DateFolderMarks::Mark(const CaptureTime& t, int levels) {
  const int index = IndexOf(t, levels);
  if (index >= 0) marks_[static_cast<size_t>(index)] = true;
}

void DateFolderMarks::Clear(const CaptureTime& t, int levels) {
  const int index = IndexOf(t, levels);
  if (index >= 0) marks_[static_cast<size_t>(index)] = false;
}
