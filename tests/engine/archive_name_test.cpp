// The archive's one name format: what is read from an EXIF date, the names
// formatted from it, and which names (of photos and of date folders) read
// back as the archive's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "archive_name.h"

namespace {

// Fills the fields in the order year, month, day, hour, minute, second, so fields[0] is the year
// and fields[5] the second. Nothing is checked here, which lets the tests below build times such
// as month 123 or hour -100.
CaptureTime Time(int year, int month, int day, int hour, int minute, int second) {
  return CaptureTime{{year, month, day, hour, minute, second}};
}

// Hands the text over in a full 20-byte field, the size of an EXIF date with its terminator. A
// shorter text is padded with zero bytes, so the empty case reaches ReadCaptureTime as twenty of
// them.
CaptureField Read(const char* text, CaptureTime* time) {
  char date[20] = {};
  // strncpy adds no terminator when the text has 19 characters or more; the last byte, zeroed
  // above and not touched here, ends the string.
  std::strncpy(date, text, 19);
  return ReadCaptureTime(date, time);
}

TEST(ArchiveName, ReadsTheDateTextAndNamesTheFirstFieldOutOfRange) {
  struct Case {
    const char* date;
    CaptureField bad;
  };
  // The limits stand beside the values just past them: 1950 and 2100 are taken, 1949 and 2101 are
  // not. In the case with several bad fields, month 0 is reported although day 32, hour 24, minute
  // 60 and second 60 are wrong too.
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
    const char* extension;
    const char* name;
  };
  // Two digits are a minimum width, not a limit: 0 gives "00", while 100 keeps its three digits.
  // The extension is passed with its dot.
  const Case cases[] = {
      {0, true, ".jpg", "2013/07/05/20130705-090807-00.jpg"},
      {99, true, ".jpg", "2013/07/05/20130705-090807-99.jpg"},
      {100, false, ".jpg", "20130705-090807-100.jpg"},
      {999, false, ".jpg", "20130705-090807-999.jpg"},
      {1, true, ".heic", "2013/07/05/20130705-090807-01.heic"},
      {0, false, ".mov", "20130705-090807-00.mov"},
  };
  for (const Case& c : cases) {
    char name[64];
    ASSERT_TRUE(FormatArchiveName(Time(2013, 7, 5, 9, 8, 7), c.number, c.extension, '/', c.folders, name,
                                  sizeof name));
    EXPECT_STREQ(name, c.name);
  }
  // The name has 22 characters and needs 23 bytes with its terminator, so ten bytes must be
  // refused.
  char tooSmall[10];
  EXPECT_FALSE(FormatArchiveName(Time(2013, 7, 5, 9, 8, 7), 0, ".jpg", '/', false, tooSmall, sizeof tooSmall));
}

// The name is written digit by digit; it must spell every value, in range
// or not, as "%04d"/"%02d" would, and cut a name that does not fit the way
// snprintf does, whatever the buffer's size.
TEST(ArchiveName, SpellsFieldsAsPrintfAndCutsAtAnyBufferSize) {
  struct Case {
    CaptureTime time;
    int number;
    char separator;
  };
  // A minus sign counts towards the width, as in printf: month -1 is "-1", not "-01", and year 7
  // is "0007". The last number is the lowest 32-bit int, whose negation overflows, so its digits
  // can't be had by simply flipping the sign. It is written as a subtraction because 2147483648 is
  // no int literal.
  const Case cases[] = {
      {Time(2013, 7, 5, 9, 8, 7), 0, '/'},          {Time(2100, 12, 31, 23, 59, 59), 999, '\\'},
      {Time(1950, 1, 1, 0, 0, 0), 1000, '/'},       {Time(12345, 123, 0, 100, 7, 60), 123456, '/'},
      {Time(7, -1, -12, 0, -100, 5), -3, '/'},      {Time(-2013, 7, 5, 9, 8, 7), -2147483647 - 1, '/'},
  };
  for (const Case& c : cases) {
    const CaptureTime& t = c.time;
    for (bool folders : {false, true}) {
      char expected[128];
      // snprintf serves as the reference, and its result is the full length without the
      // terminator. The longest name here has 44 characters, so it is never cut in this buffer.
      const int length =
          folders ? std::snprintf(expected, sizeof expected, "%04d%c%02d%c%02d%c%04d%02d%02d-%02d%02d%02d-%02d.jpg",
                                  t.fields[0], c.separator, t.fields[1], c.separator, t.fields[2], c.separator,
                                  t.fields[0], t.fields[1], t.fields[2], t.fields[3], t.fields[4], t.fields[5], c.number)
                  : std::snprintf(expected, sizeof expected, "%04d%02d%02d-%02d%02d%02d-%02d.jpg", t.fields[0],
                                  t.fields[1], t.fields[2], t.fields[3], t.fields[4], t.fields[5], c.number);
      // Starts at 1, the smallest buffer that can hold a terminator, and ends at the first size
      // that fits. A name of 22 characters is cut at sizes 1 to 22 and whole at 23.
      for (size_t size = 1; size <= static_cast<size_t>(length) + 1; ++size) {
        char name[128];
        // The fill makes a stray write visible: name[size], the first byte past the size passed
        // on, must still be 'x' afterwards.
        std::memset(name, 'x', sizeof name);
        const bool fits = FormatArchiveName(t, c.number, ".jpg", c.separator, folders, name, size);
        EXPECT_EQ(fits, size > static_cast<size_t>(length)) << expected << " in " << size;
        // A cut name must still be terminated and hold the first size - 1 characters; at size 1
        // that is the empty string.
        EXPECT_EQ(std::string(name), std::string(expected, size - 1)) << expected << " in " << size;
        EXPECT_EQ(name[size], 'x') << "wrote past " << size << " bytes";
      }
    }
  }
}

TEST(ArchiveName, ReadsDateFolderNamesOfTheFormOnlyWithinTheirRange) {
  struct Case {
    const char* name;
    CaptureField field;
    bool ours;
  };
  // The length must be exact, four digits for a year and two for a month or day. Names such as "
  // 7" or "+2013", which a lenient number parser would accept, are refused.
  const Case cases[] = {
      {"2013", CaptureField::kYear, true},   {"1950", CaptureField::kYear, true},
      {"2100", CaptureField::kYear, true},   {"1949", CaptureField::kYear, false},
      {"2101", CaptureField::kYear, false},  {"0000", CaptureField::kYear, false},
      {"013", CaptureField::kYear, false},   {"02013", CaptureField::kYear, false},
      {" 013", CaptureField::kYear, false},  {"+2013", CaptureField::kYear, false},
      {"20a3", CaptureField::kYear, false},  {"2013 ", CaptureField::kYear, false},
      {"01", CaptureField::kMonth, true},    {"12", CaptureField::kMonth, true},
      {"00", CaptureField::kMonth, false},   {"13", CaptureField::kMonth, false},
      {"7", CaptureField::kMonth, false},    {"007", CaptureField::kMonth, false},
      {" 7", CaptureField::kMonth, false},   {"-1", CaptureField::kMonth, false},
      {"01", CaptureField::kDay, true},      {"31", CaptureField::kDay, true},
      {"00", CaptureField::kDay, false},     {"32", CaptureField::kDay, false},
      {"5", CaptureField::kDay, false},      {"", CaptureField::kDay, false},
      {"09", CaptureField::kHour, false},  // only the date names folders
      {"09", CaptureField::kNone, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDateFolderName(c.name, c.field), c.ours) << '"' << c.name << "\" as " << CaptureFieldName(c.field);
  }
}

TEST(ArchiveName, TakesEveryDateFolderTheFilingWritesAndNoOther) {
  // For each value a date's year, month or day can spell, the folder name
  // the filing formats passes the check exactly when the filing reads that
  // date as in range.
  const CaptureField folderFields[] = {CaptureField::kYear, CaptureField::kMonth, CaptureField::kDay};
  // The level indexes both time.fields and folderFields: 0 is the year, 1 the month, 2 the day.
  for (int level = 0; level < 3; ++level) {
    // The highest value that keeps the field's width, so the date below stays at 19 characters and
    // fits its buffer.
    int last = level == 0 ? 9999 : 99;
    for (int value = 0; value <= last; ++value) {
      // Starting afresh from a good date leaves one field varying, so inRange speaks for this
      // level alone.
      CaptureTime time = Time(2013, 7, 5, 9, 8, 7);
      time.fields[level] = value;
      char date[20];
      std::snprintf(date, sizeof date, "%04d:%02d:%02d 09:08:07", time.fields[0], time.fields[1], time.fields[2]);
      CaptureTime read;
      bool inRange = ReadCaptureTime(date, &read) == CaptureField::kNone;
      char name[64];
      // Formatting must succeed for values out of range too, since it spells fields without
      // judging them.
      ASSERT_TRUE(FormatArchiveName(time, 0, ".jpg", '/', true, name, sizeof name));
      // "YYYY/MM/DD/...": the folder of this level.
      std::string folder = level == 0 ? std::string(name, 4) : std::string(name + 2 + 3 * level, 2);
      // Month 13 gives "2013/13/05/...", whose folder is the two characters at offset 5. The date
      // is read as out of range, so "13" must be refused as well.
      EXPECT_EQ(IsDateFolderName(folder.c_str(), folderFields[level]), inRange) << name;
    }
  }
}

TEST(ArchiveName, ReadsBackExactlyTheNamesItFormats) {
  struct Case {
    const char* name;
    bool ours;
    int number;
  };
  // A name counts as the archive's own if formatting its parts would give it back. "099" would
  // come back as "99", so it is refused; 1000 is refused although the formatter can spell it.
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
      // Every kind's own archive extension, and only those, byte for byte.
      {"20130705-090807-01.heic", true, 1},  {"20130705-090807-00.mov", true, 0},
      {"20130705-090807-00.tif", true, 0},   {"20130705-090807-00.tiff", false, 0},
      {"20130705-090807-00.HEIC", false, 0}, {"20130705-090807-00.txt", false, 0},
      {"20130705-090807-00", false, 0},      {"20130705-090807-00.", false, 0},
  };
  for (const Case& c : cases) {
    CaptureTime time;
    // No accepted name has number -1, so a parse that succeeds without setting the number is
    // caught.
    int number = -1;
    std::string extension;
    EXPECT_EQ(ParseArchiveFileName(c.name, &time, &number, &extension), c.ours) << c.name;
    if (!c.ours) continue;
    EXPECT_EQ(number, c.number) << c.name;
    // The extension comes back with its dot, ready to be passed to FormatArchiveName as it is.
    EXPECT_EQ(extension, std::strchr(c.name, '.')) << c.name;
    char again[64];
    // No folders are asked for, because the parsed text is a bare file name.
    ASSERT_TRUE(FormatArchiveName(time, number, extension.c_str(), '/', false, again, sizeof again));
    EXPECT_STREQ(again, c.name);
  }
  CaptureTime time;
  int number;
  std::string extension;
  ASSERT_TRUE(ParseArchiveFileName("20200229-235958-03.jpg", &time, &number, &extension));
  // The round trip above would not notice two fields swapped alike in reading and writing. These
  // six values all differ, so a swap shows here.
  EXPECT_TRUE(time == Time(2020, 2, 29, 23, 59, 58));
}

}  // namespace
