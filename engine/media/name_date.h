// The capture date that phones and apps put in their files' names
// (IMG_20200827_231612.jpg, PXL_20231224_101010123.jpg, 2020-08-27 23.16.12.jpg,
// Screenshot_20200827-231612.png, Screenshot 2021-05-01 at 10.11.12.png,
// Screen Shot 2019-01-02 at 3.04.05 PM.png), for files that hold none
// inside; and the day a folder's name holds (2019-07-14 Holiday).
#pragma once

namespace media {

enum class NameDateOutcome {
  kDateTime,  // text holds the date and time
  kDateOnly,  // the name holds a date but no time (IMG-20191006-WA0002)
  kNone,      // no date at all
};

struct NameDate {
  NameDateOutcome outcome = NameDateOutcome::kNone;
  char text[20] = {};  // "YYYY:MM:DD HH:MM:SS"; for kDateOnly "YYYY:MM:DD" alone
};

// Reads the first full date and time in name (a bare file name), else
// tells whether it held a date alone. A date is YYYYMMDD or YYYY-MM-DD with
// a year 1900 to 2099, a month and a day in range, and no digit right in
// front; a time, right behind it or behind one of "_- T.", is HHMMSS or
// HH.MM.SS or HH-MM-SS (or HH:MM:SS) in range, which may run on with
// milliseconds but not with other digits; or, behind " at " as macOS
// writes it, H.MM.SS or HH.MM.SS, with " AM" or " PM" on a 12-hour clock.
// Pure: reads nothing but name.
NameDate ParseNameDate(const char* name);

}  // namespace media
