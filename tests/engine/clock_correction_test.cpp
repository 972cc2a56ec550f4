// A camera clock's correction: the spans the option takes and prints, the
// calendar walked by a span, which camera a correction is for, and its
// record beside a day folder's sums, read back whole and never from a torn
// line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "clock_correction.h"
#include "clock_record.h"
#include "small_files.h"
#include "temp_dir.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// 64-bit, so that spans built from them are worked out at the width ParseClockOffset gives back.
constexpr int64_t kHour = 3600, kDay = 86400;

// Each text is parsed, printed in its one standard form and parsed again, so a printed span can
// always be given back as an option for these cases.
TEST(ClockOffset, ReadsEachFormAndPrintsWhatItReads) {
  struct Case {
    const char* given;
    int64_t seconds;
    const char* printed;
  };
  // The sign covers the whole span, days included: "-0 00:30:15" is -(1800 + 15) = -1815 seconds.
  // Printing drops a day count of zero and seconds of zero, pads the hours to two digits, and
  // gives a zero span a plus.
  const Case cases[] = {
      {"+01:00", kHour, "+01:00"},
      {"-01:00", -kHour, "-01:00"},
      {"+1:00", kHour, "+01:00"},
      {"-0 00:30:15", -(30 * 60 + 15), "-00:30:15"},
      {"+1 02:00", kDay + 2 * kHour, "+1 02:00"},
      {"+0 00:00:01", 1, "+00:00:01"},
      {"-400 23:59:59", -(400 * kDay + kDay - 1), "-400 23:59:59"},
      {"+00:00", 0, "+00:00"},
  };
  for (const Case& c : cases) {
    // Starts at a value no row expects, so the zero of "+00:00" has to be really written.
    int64_t seconds = -1;
    std::string error;
    ASSERT_TRUE(ParseClockOffset(c.given, &seconds, &error)) << c.given << ": " << error;
    EXPECT_EQ(seconds, c.seconds) << c.given;
    EXPECT_EQ(ClockOffsetText(seconds), c.printed) << c.given;
    int64_t again = 0;
    ASSERT_TRUE(ParseClockOffset(ClockOffsetText(seconds).c_str(), &again, &error)) << c.printed;
    EXPECT_EQ(again, seconds);
  }
}

TEST(ClockOffset, RefusesWhatIsNoSpan) {
  // Near misses of the accepted forms: no sign, fields too short or too long, hours of 24, minutes
  // or seconds of 60, stray or doubled spaces, a sign that isn't ASCII, and a day count over the
  // limit. Leading zeros matter as well: "+1:00" is read, "+001:00" isn't.
  for (const char* given : {"", "01:00", "+", "+01", "+01:0", "+01:000", "+24:00", "+001:00", "+01:60", "+01:00:60",
                            "+01:00:5", "+01:00:05x", "+ 01:00", "+1  02:00", "+3661 00:00", "+1 24:00", "±01:00",
                            "+01:00 ", "+1 02"}) {
    int64_t seconds = 0;
    std::string error;
    EXPECT_FALSE(ParseClockOffset(given, &seconds, &error)) << '"' << given << '"';
    EXPECT_NE(error.find("not of the form"), std::string::npos) << given;
  }
}

TEST(ClockShift, WalksTheCalendar) {
  struct Case {
    const char* date;
    int64_t seconds;
    const char* moved;  // nullptr: out of the archive's range
  };
  // The rows cross an hour, a day, a month and a year, both ways. 2000 has a 29 February, being
  // divisible by 400. Going back 400 days from 2022:07:01 is 365 days to 2021:07:01 and 35 more to
  // 2021:05:27. The nullptr rows start or end outside 1950 to 2100.
  const Case cases[] = {
      {"2022:07:01 10:00:00", kHour, "2022:07:01 11:00:00"},
      {"2022:07:01 23:30:00", kHour, "2022:07:02 00:30:00"},
      {"2022:03:01 00:10:00", -kHour, "2022:02:28 23:10:00"},
      {"2024:03:01 00:10:00", -kHour, "2024:02:29 23:10:00"},
      {"2021:12:31 23:59:59", 1, "2022:01:01 00:00:00"},
      {"2000:02:28 12:00:00", kDay, "2000:02:29 12:00:00"},
      {"1900:02:28 12:00:00", kDay, nullptr},
      {"2022:07:01 10:00:00", -(400 * kDay), "2021:05:27 10:00:00"},
      {"1950:01:01 00:30:00", -kHour, nullptr},
      {"2100:12:31 23:30:00", kHour, nullptr},
  };
  for (const Case& c : cases) {
    // 19 characters of date and a terminator; the zero fill supplies the terminator, as the loop
    // copies only the characters.
    char date[20] = {}, moved[20] = {};
    for (size_t i = 0; i < 19; ++i) date[i] = c.date[i];
    EXPECT_EQ(ShiftDateText(date, c.seconds, moved), c.moved != nullptr) << c.date;
    if (c.moved) {
      EXPECT_STREQ(moved, c.moved) << c.date;
    }
  }
}

TEST(ClockCamera, IsForTheCameraItNames) {
  const media::CameraIdentity nikon{"NIKON CORPORATION", "NIKON D750", "4012345"};
  const media::CameraIdentity canon{"Canon", "Canon EOS 80D", ""};
  const media::CameraIdentity none{};
  struct Case {
    const char* camera;  // --clock-camera's value, or "" for none
    bool nikon, canon, unnamed;
  };
  // A camera is matched by make and model together, by model alone, or by its serial, with case
  // and repeated spaces ignored. A make alone matches nothing, and a serial has to match whole:
  // 401234 is only the start of 4012345.
  const Case cases[] = {
      {"", true, true, true},
      {"NIKON CORPORATION NIKON D750", true, false, false},
      {"nikon  corporation nikon d750", true, false, false},
      {"NIKON D750", true, false, false},
      {"Canon EOS 80D", false, true, false},
      {"Canon Canon EOS 80D", false, true, false},
      {"NIKON", false, false, false},
      {"serial=4012345", true, false, false},
      {"serial=401234", false, false, false},
  };
  for (const Case& c : cases) {
    ClockCorrection correction;
    std::string error;
    // The empty row skips the parser and leaves the correction without a camera. It is then for
    // each camera, even one that gives no name; once a camera is named, an unnamed one is left
    // out.
    if (c.camera[0]) {
      ASSERT_TRUE(ParseClockCamera(c.camera, &correction, &error)) << c.camera;
    }
    EXPECT_EQ(correction.IsFor(nikon), c.nikon) << c.camera;
    EXPECT_EQ(correction.IsFor(canon), c.canon) << c.camera;
    EXPECT_EQ(correction.IsFor(none), c.unnamed) << c.camera;
  }
}

// date has to hold at least 19 characters, as the loop copies that many without looking for an
// end.
ClockRecordLine Line(const std::string& name, int64_t seconds, const char* date, const std::string& camera) {
  ClockRecordLine line;
  line.name = name;
  line.seconds = seconds;
  for (size_t i = 0; i < 19; ++i) line.cameraDate[i] = date[i];
  line.camera = camera;
  return line;
}

TEST(ClockRecord, ReadsWholeLinesOnly) {
  // Only the first of the four lines counts: the second has no fields, the third's date lacks a
  // digit, and the fourth looks whole but has no line end, so it may be torn. The camera text
  // holds two spaces, the same as stand between fields, and has to come back unsplit.
  const std::string text = FormatClockRecordLine(Line("20220701-110000-00.jpg", kHour, "2022:07:01 10:00:00",
                                                       "camera NIKON  D750")) +
                           "not a record line\n" + "20220701-110001-00.jpg  +01:00  2022:07:01 10:00:0\n" +
                           "20220701-110002-00.jpg  +01:00  2022:07:01 10:00:02  every camera";
  const std::vector<ClockRecordLine> lines = ParseClockRecord(text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "20220701-110000-00.jpg");
  EXPECT_EQ(lines[0].seconds, kHour);
  EXPECT_EQ(std::string(lines[0].cameraDate), "2022:07:01 10:00:00");
  EXPECT_EQ(lines[0].camera, "camera NIKON  D750");
}

TEST(ClockRecord, KeepsEachRunsLinesInAJournalAndTheUnionBesideTheSums) {
  TempDir folder;
  ClockRecordWriter writer;
  os::Error error;
  ASSERT_TRUE(writer.Record(folder.path(), {Line("a.jpg", kHour, "2022:07:01 10:00:00", "every camera")}, &error))
      << error.Message();
  // A killed run's journal: its torn last line is not trusted.
  ASSERT_TRUE(WriteFile(folder / ".zorvane-clock-otherhost-77-1700000000.txt",
                        FormatClockRecordLine(Line("b.jpg", -kHour, "2022:07:01 12:00:00", "camera serial 1")) +
                            "c.jpg  +01:00  2022:07:01 10"));
  // A union replaced by another run that had not seen this run's lines.
  ASSERT_TRUE(WriteFile(folder / kClockRecordName, ""));
  // The emptied union has lost a.jpg, so this call has to bring it back from the writer's own
  // journal, add d.jpg, and take b.jpg from the other run's journal.
  ASSERT_TRUE(writer.Record(folder.path(), {Line("d.jpg", kHour, "2022:07:01 10:00:03", "every camera")}, &error));
  const auto records = ReadClockRecords(folder.path());
  // a.jpg, b.jpg and d.jpg; c.jpg stood on the torn line.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records.at("b.jpg").seconds, -kHour);
  EXPECT_FALSE(records.count("c.jpg"));
  std::string shown;
  ASSERT_TRUE(ReadFile(folder / kClockRecordName, &shown));
  // Reads the union file by itself, since ReadClockRecords could have found the lines in the
  // journals.
  EXPECT_EQ(ParseClockRecord(shown).size(), 3u) << shown;
  EXPECT_TRUE(IsClockRecordFileName(kClockRecordName));
  EXPECT_TRUE(IsClockRecordFileName(".zorvane-clock-otherhost-77-1700000000.txt"));
  // The journal's prefix and ending aren't enough: the host, number and time between them are
  // needed too.
  EXPECT_FALSE(IsClockRecordFileName(".zorvane-clock-x.txt"));
}

TEST(ClockRecord, ListsTheRunsCorrectionAtTheRootOnce) {
  TempDir root;
  ClockRecordWriter writer;
  ClockCorrection correction;
  correction.given = true;
  correction.seconds = -2 * kHour;
  os::Error error;
  ASSERT_TRUE(writer.Index(root.path(), correction, &error)) << error.Message();
  // The same correction a second time must not add a second entry; the list below still holds the
  // one value, -7200.
  ASSERT_TRUE(writer.Index(root.path(), correction, &error));
  EXPECT_EQ(ReadRecordedCorrections(root.path()), std::vector<int64_t>{-2 * kHour});
}

}  // namespace
