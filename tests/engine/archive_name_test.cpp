// The archive's one name format: what is read from an EXIF date, the names
// formatted from it, and which names read back as the archive's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive_name.h"

namespace {

CaptureTime Time(int year, int month, int day, int hour, int minute, int second) {
  return CaptureTime{{year, month, day, hour, minute, second}};
}

CaptureField Read(const char* text, CaptureTime* time) {
  char date[20] = {};
  std::strncpy(date, text, 19);
  return ReadCaptureTime(date, time);
}

TEST(ArchiveName, ReadsTheDateTextAndNamesTheFirstFieldOutOfRange) {
  struct Case {
    const char* date;
    CaptureField bad;
  };
  const Case cases[] = {
      {"2013:07:05 09:08:07", CaptureField::kNone},  {"1950:01:01 00:00:00", CaptureField::kNone},
      {"2100:12:31 23:59:59", CaptureField::kNone},  {"1949:12:31 23:59:59", CaptureField::kYear},
      {"2101:01:01 00:00:00", CaptureField::kYear},  {"2013:13:05 09:08:07", CaptureField::kMonth},
      {"2013:07:32 09:08:07", CaptureField::kDay},   {"2013:07:05 24:08:07", CaptureField::kHour},
      {"2013:07:05 09:60:07", CaptureField::kMinute}, {"2013:07:05 09:08:60", CaptureField::kSecond},
      {"2013:00:32 24:60:60", CaptureField::kMonth},  // the first one counts
      {"0000:00:00 00:00:00", CaptureField::kYear},  {"", CaptureField::kYear},
  };
  for (const Case& c : cases) {
    CaptureTime time;
    EXPECT_EQ(Read(c.date, &time), c.bad) << c.date;
  }
  EXPECT_STREQ(CaptureFieldName(CaptureField::kMonth), "month");
  EXPECT_STREQ(CaptureFieldName(CaptureField::kSecond), "second");
}

TEST(ArchiveName, FormatsFoldersAndNumbersWithTwoDigitsThenThree) {
  struct Case {
    int number;
    bool folders;
    const char* name;
  };
  const Case cases[] = {
      {0, true, "2013/07/05/20130705-090807-00.jpg"},
      {99, true, "2013/07/05/20130705-090807-99.jpg"},
      {100, false, "20130705-090807-100.jpg"},
      {999, false, "20130705-090807-999.jpg"},
  };
  for (const Case& c : cases) {
    char name[64];
    ASSERT_TRUE(FormatArchiveName(Time(2013, 7, 5, 9, 8, 7), c.number, '/', c.folders, name, sizeof name));
    EXPECT_STREQ(name, c.name);
  }
  char tooSmall[10];
  EXPECT_FALSE(FormatArchiveName(Time(2013, 7, 5, 9, 8, 7), 0, '/', false, tooSmall, sizeof tooSmall));
}

TEST(ArchiveName, ReadsBackExactlyTheNamesItFormats) {
  struct Case {
    const char* name;
    bool ours;
    int number;
  };
  const Case cases[] = {
      {"20130705-090807-00.jpg", true, 0},   {"20130705-090807-07.jpg", true, 7},
      {"20130705-090807-99.jpg", true, 99},  {"20130705-090807-100.jpg", true, 100},
      {"20130705-090807-999.jpg", true, 999}, {"21001231-235959-00.jpg", true, 0},
      {"20130705-090807-0.jpg", false, 0},   // numbers below 100 have two digits
      {"20130705-090807-000.jpg", false, 0}, {"20130705-090807-099.jpg", false, 0},
      {"20130705-090807-1000.jpg", false, 0}, {"20130705-090807-00.JPG", false, 0},
      {"20130705-090807-00.jpeg", false, 0}, {"20130705_090807-00.jpg", false, 0},
      {"20131305-090807-00.jpg", false, 0},  // month 13
      {"19491231-235959-00.jpg", false, 0},  // before the first year
      {"2013070-5090807-00.jpg", false, 0},  {"20130705-090807-00.jpg.tmp", false, 0},
      {" 0130705-090807-00.jpg", false, 0},  {"+0130705-090807-00.jpg", false, 0},
      {".zorvane-1-0.tmp", false, 0},        {"", false, 0},
  };
  for (const Case& c : cases) {
    CaptureTime time;
    int number = -1;
    EXPECT_EQ(ParseArchiveFileName(c.name, &time, &number), c.ours) << c.name;
    if (!c.ours) continue;
    EXPECT_EQ(number, c.number) << c.name;
    char again[64];
    ASSERT_TRUE(FormatArchiveName(time, number, '/', false, again, sizeof again));
    EXPECT_STREQ(again, c.name);
  }
  CaptureTime time;
  int number;
  ASSERT_TRUE(ParseArchiveFileName("20200229-235958-03.jpg", &time, &number));
  EXPECT_TRUE(time == Time(2020, 2, 29, 23, 59, 58));
}

}  // namespace
