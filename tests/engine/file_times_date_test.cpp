// A file's own times as its last date: the earlier of its modification and
// birth times, and each time no camera wrote refused.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "file_times_date.h"
#include "local_time.h"

namespace {

// Seconds since 1970 of a wall-clock time in the system's zone.
int64_t Local(int year, int month, int day, int hour, int minute, int second) {
  // Zeroed first, so that mktime reads no indeterminate value in the fields not set below.
  std::tm t = {};
  // std::tm counts years from 1900 and months from 0: March 2019 goes in as 119 and 2.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value has mktime work out whether summer time applies; 0 would put a summer date an
  // hour off in zones that have it.
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

// A negative birth means the file has none, so a time before 1970 can be given only as the
// modification time, as the -86400 row does.
os::FileTimes Times(int64_t modified, int64_t birth = -1) {
  os::FileTimes times;
  times.modified = modified;
  times.hasBirth = birth >= 0;
  times.birth = birth >= 0 ? birth : 0;
  return times;
}

TEST(FileTimesDate, TakesTheEarlierTimeUnlessNoCameraCouldHaveWrittenIt) {
  // A fixed now keeps the rows about the future independent of the clock: an hour past this noon
  // is expected back as 13:00:00.
  const int64_t now = Local(2027, 1, 4, 12, 0, 0);
  struct Case {
    const char* what;
    os::FileTimes times;
    const char* extension;
    const char* date;  // the date taken, or nullptr
    // Looked at only in refused rows; accepted ones leave it empty.
    const char* told;  // words of the refusal
  } const kCases[] = {
      {"its modification time", Times(Local(2019, 3, 4, 5, 6, 7)), ".jpg", "2019:03:04 05:06:07", ""},
      {"a birth time before it", Times(Local(2019, 3, 4, 5, 6, 7), Local(2018, 1, 2, 3, 4, 5)), ".jpg",
       "2018:01:02 03:04:05", ""},
      {"a birth time after it (a copy made later)", Times(Local(2019, 3, 4, 5, 6, 7), Local(2026, 1, 2, 3, 4, 5)),
       ".heic", "2019:03:04 05:06:07", ""},
      {"a second after FAT's epoch", Times(Local(1980, 1, 1, 0, 0, 1)), ".bin", "1980:01:01 00:00:01", ""},
      {"within the margin ahead of now", Times(now + 3600), ".jpg", "2027:01:04 13:00:00", ""},
      {"FAT's epoch", Times(Local(1980, 1, 1, 0, 0, 0)), ".jpg", nullptr, "its modification time, 1980:01:01 00:00:00, is at or before FAT's epoch"},
      {"a birth time at FAT's epoch", Times(Local(2019, 3, 4, 5, 6, 7), Local(1980, 1, 1, 0, 0, 0)), ".jpg", nullptr,
       "its birth time, 1980:01:01 00:00:00, is at or before FAT's epoch"},
      {"before 1970", Times(-86400), ".jpg", nullptr, "before 1970"},
      {"still to come", Times(now + kFileTimesFutureMargin + 60), ".jpg", nullptr, "its modification time is still to come"},
      {"a HEIC before 2015", Times(Local(2014, 12, 31, 23, 59, 59)), ".heic", nullptr,
       "is before .heic files were made (2015)"},
      {"a HEIC of 2015", Times(Local(2015, 1, 1, 0, 0, 0)), ".heic", "2015:01:01 00:00:00", ""},
      {"a WebP before 2010", Times(Local(2009, 6, 1, 12, 0, 0)), ".webp", nullptr, "(2010)"},
      {"a camera's raw before 1995", Times(Local(1994, 6, 1, 12, 0, 0)), ".nef", nullptr, "(1995)"},
      {"a CR3 before 2018", Times(Local(2017, 6, 1, 12, 0, 0)), ".cr3", nullptr, "(2018)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Room for the 19 characters of "2019:03:04 05:06:07" and the closing zero.
    char text[20] = {};
    std::string why;
    const bool taken = FileTimesDate(c.times, c.extension, now, text, &why);
    // A wrong verdict ends the test here, with the reason given, and the later rows are not run.
    ASSERT_EQ(taken, c.date != nullptr) << why;
    if (taken) {
      EXPECT_STREQ(text, c.date);
    } else {
      // Part of the message is enough, so a row may name just the year, as "(2010)" does.
      EXPECT_NE(why.find(c.told), std::string::npos) << why;
    }
  }
}

}  // namespace
