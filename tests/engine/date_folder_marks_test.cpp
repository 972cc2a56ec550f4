// The drop's marks of date folders: each year, month and day folder is its
// own mark, at the edges of the archive's range too, and a time out of the
// range is never taken for a folder known to stand.
#include <gtest/gtest.h>

#include "date_folder_marks.h"

namespace {

CaptureTime Day(int year, int month, int day) { return CaptureTime{{year, month, day, 12, 0, 0}}; }

TEST(DateFolderMarks, MarkOnlyTheFolderMarked) {
  const CaptureTime marked[] = {Day(1950, 1, 1), Day(2100, 12, 31), Day(2013, 7, 5), Day(2013, 12, 31)};
  struct Case {
    CaptureTime time;
    bool year, month, day;  // marked, once every folder of the times above is
  };
  const Case cases[] = {
      {Day(1950, 1, 1), true, true, true},      {Day(2100, 12, 31), true, true, true},
      {Day(2013, 7, 5), true, true, true},      {Day(2013, 12, 31), true, true, true},
      {Day(1950, 1, 2), true, true, false},     {Day(1950, 2, 1), true, false, false},
      {Day(1951, 1, 1), false, false, false},   {Day(2100, 12, 30), true, true, false},
      {Day(2100, 11, 31), true, false, false},  {Day(2099, 12, 31), false, false, false},
      {Day(2013, 7, 4), true, true, false},     {Day(2013, 7, 6), true, true, false},
      {Day(2013, 6, 5), true, false, false},    {Day(2013, 8, 5), true, false, false},
      {Day(2013, 11, 31), true, false, false},  {Day(2014, 1, 1), false, false, false},
      {Day(2012, 7, 5), false, false, false},
  };
  DateFolderMarks marks;
  for (const CaptureTime& t : marked) {
    for (int levels = 1; levels <= 3; ++levels) marks.Mark(t, levels);
  }
  for (const Case& c : cases) {
    const CaptureTime& t = c.time;
    EXPECT_EQ(marks.Has(t, 1), c.year) << t.fields[0] << "-" << t.fields[1] << "-" << t.fields[2];
    EXPECT_EQ(marks.Has(t, 2), c.month) << t.fields[0] << "-" << t.fields[1] << "-" << t.fields[2];
    EXPECT_EQ(marks.Has(t, 3), c.day) << t.fields[0] << "-" << t.fields[1] << "-" << t.fields[2];
  }
  // A day folder marked alone says nothing of its month and year.
  DateFolderMarks days;
  days.Mark(Day(2013, 7, 5), 3);
  EXPECT_TRUE(days.Has(Day(2013, 7, 5), 3));
  EXPECT_FALSE(days.Has(Day(2013, 7, 5), 2));
  EXPECT_FALSE(days.Has(Day(2013, 7, 5), 1));
}

TEST(DateFolderMarks, NeverMarkTimesOutOfRange) {
  const CaptureTime outside[] = {Day(1949, 12, 31), Day(2101, 1, 1), Day(2013, 0, 5), Day(2013, 13, 5),
                                 Day(2013, 7, 0),   Day(2013, 7, 32), Day(-5, 7, 5),  Day(2013, -1, -1)};
  DateFolderMarks marks;
  for (const CaptureTime& t : outside) {
    for (int levels = 1; levels <= 3; ++levels) marks.Mark(t, levels);
  }
  for (const CaptureTime& t : outside) {
    // The year (and month) of a bad month (or day) stands on its own.
    const bool yearInRange = t.fields[0] >= 1950 && t.fields[0] <= 2100;
    const bool monthInRange = yearInRange && t.fields[1] >= 1 && t.fields[1] <= 12;
    EXPECT_EQ(marks.Has(t, 1), yearInRange) << t.fields[0];
    EXPECT_EQ(marks.Has(t, 2), monthInRange) << t.fields[0] << "-" << t.fields[1];
    EXPECT_FALSE(marks.Has(t, 3)) << t.fields[0] << "-" << t.fields[1] << "-" << t.fields[2];
  }
  // Nothing out of range spilled onto a folder in range.
  EXPECT_FALSE(marks.Has(Day(2013, 8, 1), 3));
  EXPECT_FALSE(marks.Has(Day(2014, 1, 1), 2));
  EXPECT_FALSE(marks.Has(Day(2100, 12, 31), 3));
}

}  // namespace
