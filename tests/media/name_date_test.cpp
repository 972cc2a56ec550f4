// The names that hold a capture date: a date and time, a date alone, or
// none, in the forms phones and cameras write.
#include <gtest/gtest.h>

#include "archive_name.h"
#include "name_date.h"

namespace {

using media::NameDateOutcome;

// The table pins how far a name is believed. Six good fields give a date and time. A bad time
// falls back to the day: 3.04.65 has second 65, so only 2019:01:02 is left. A bad date gives
// nothing, even beside a good time: 20201327 has month 13. Digits run together with the date spoil
// it, as in DSC0120200827, yet the three digits after the seconds in 101010123 are dropped, giving
// 10:10:10. With a 12-hour mark, 3 PM becomes 15, 12 AM becomes 00 and 12 PM stays 12; hour 13
// with PM is kept as 13.
TEST(NameDate, NamesGiveTheirDateAndTime) {
  struct Case {
    const char* name;
    NameDateOutcome outcome;
    const char* text;
  } const kCases[] = {
      {"IMG_20200827_231612.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"VID_20191220_170832.mp4", NameDateOutcome::kDateTime, "2019:12:20 17:08:32"},
      {"PXL_20231224_101010123.jpg", NameDateOutcome::kDateTime, "2023:12:24 10:10:10"},
      {"PXL_20231224_101010123.MP.jpg", NameDateOutcome::kDateTime, "2023:12:24 10:10:10"},
      {"20200827_231612.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"20200827231612.png", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"2020-08-27 23.16.12.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"2020-08-27_23-16-12.heic", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"Screenshot_20200827-231612.png", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"Screenshot_20200827-231612_Chrome.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"signal-2020-08-27-231612.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      // Screenshots, as each system names them.
      {"Screenshot 2021-05-01 at 10.11.12.png", NameDateOutcome::kDateTime, "2021:05:01 10:11:12"},  // macOS 10.14+
      {"Screen Shot 2019-01-02 at 3.04.05 PM.png", NameDateOutcome::kDateTime, "2019:01:02 15:04:05"},  // macOS 10.13
      {"Screen Shot 2019-01-02 at 12.04.05 AM.png", NameDateOutcome::kDateTime, "2019:01:02 00:04:05"},
      {"Screen Shot 2019-01-02 at 12.04.05 PM.png", NameDateOutcome::kDateTime, "2019:01:02 12:04:05"},
      {"Screenshot 2023-11-05 at 9.08.07\xE2\x80\xAF" "am.png", NameDateOutcome::kDateTime,
       "2023:11:05 09:08:07"},  // macOS 13+: a narrow no-break space before the mark
      {"Screenshot 2021-05-01 at 10.11.12 (2).png", NameDateOutcome::kDateTime, "2021:05:01 10:11:12"},
      {"Screenshot 2021-05-01 101112.png", NameDateOutcome::kDateTime, "2021:05:01 10:11:12"},  // Windows 11
      {"Screenshot_2014-01-02-10-11-12.png", NameDateOutcome::kDateTime, "2014:01:02 10:11:12"},  // Android 4
      {"Screenshot_20210501-101112_Chrome.jpg", NameDateOutcome::kDateTime, "2021:05:01 10:11:12"},  // Samsung
      {"Screenshot_20210501-101112.png", NameDateOutcome::kDateTime, "2021:05:01 10:11:12"},  // Pixel
      {"PXL_20210501_101112345.jpg", NameDateOutcome::kDateTime, "2021:05:01 10:11:12"},  // Pixel camera
      {"20210501_101112.jpg", NameDateOutcome::kDateTime, "2021:05:01 10:11:12"},  // Samsung camera
      // Not a clock: a 12-hour mark on hour 13, an hour of three digits.
      {"Screen Shot 2019-01-02 at 13.04.05 PM.png", NameDateOutcome::kDateTime, "2019:01:02 13:04:05"},
      {"Screen Shot 2019-01-02 at 3.04.65 PM.png", NameDateOutcome::kDateOnly, "2019:01:02"},
      {"Screen Shot 2019-01-02 at 123.04.05.png", NameDateOutcome::kDateOnly, "2019:01:02"},
      {"Screen Shot 2019-01-02 at 3.04.png", NameDateOutcome::kDateOnly, "2019:01:02"},
      // WhatsApp: a day alone.
      {"IMG-20191006-WA0002.jpg", NameDateOutcome::kDateOnly, "2019:10:06"},
      {"VID-20191006-WA0003.mp4", NameDateOutcome::kDateOnly, "2019:10:06"},
      {"2019-07-14 Holiday", NameDateOutcome::kDateOnly, "2019:07:14"},  // a folder's name
      {"2020-08-27.jpg", NameDateOutcome::kDateOnly, "2020:08:27"},
      {"IMG_20200827_2316.jpg", NameDateOutcome::kDateOnly, "2020:08:27"},
      {"IMG_20200827_2516120.jpg", NameDateOutcome::kDateOnly, "2020:08:27"},
      {"IMG_20200827_256612.jpg", NameDateOutcome::kDateOnly, "2020:08:27"},
      {"IMG_1234.jpg", NameDateOutcome::kNone, ""},
      {"DSC0120200827.jpg", NameDateOutcome::kNone, ""},
      {"IMG_20201327_231612.jpg", NameDateOutcome::kNone, ""},
      {"IMG_20200800_231612.jpg", NameDateOutcome::kNone, ""},
      {"31129999_000000.jpg", NameDateOutcome::kNone, ""},
      {"", NameDateOutcome::kNone, ""},
      {"2020082", NameDateOutcome::kNone, ""},
      {"2020-08-2", NameDateOutcome::kNone, ""},
  };
  for (const Case& c : kCases) {
    // Names the row in a failure message, since the checks below are the same lines for each row.
    // The empty name shows as an empty trace.
    SCOPED_TRACE(c.name);
    media::NameDate date = media::ParseNameDate(c.name);
    EXPECT_EQ(date.outcome, c.outcome);
    // Compares characters, not pointers, so the text must be terminated for each outcome: 19
    // characters for a date and time, 10 for a date alone, and an empty string when nothing was
    // found.
    EXPECT_STREQ(date.text, c.text);
    // The row's expected outcome decides, not the parsed one, so a name that wrongly loses its
    // time fails here too. Texts with a date alone are left out because they carry no time to read
    // back.
    if (c.outcome == NameDateOutcome::kDateTime) {
      CaptureTime time;
      // Ties the two parsers together: the text made from a name must be in the form
      // ReadCaptureTime takes, with kNone as the expected result. A change to the colons or the
      // space in one has to be matched in the other.
      EXPECT_EQ(ReadCaptureTime(date.text, &time), CaptureField::kNone);
    }
  }
}

}  // namespace
