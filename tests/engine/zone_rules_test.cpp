// A zone's rules read from the system's TZif files, the wall-clock time a
// name is made of, and which device a photo and a movie share.
#include <gtest/gtest.h>

#include <string>

#include "folder_photo_zones.h"
#include "name_wall_clock.h"
#include "zone_rules.h"

namespace {

// Checks the steps that turn a stored moment into the clock time of a name. ZoneRules loads a zone
// by name and gives its offset from UTC at an instant; NameWallClock applies an offset already
// chosen, or leaves a wall-clock time alone. FormatClockSeconds is tried on its own at the
// calendar's edges, and SameDevice on pairs of make, model and serial. NameWallClock is handed
// fixed offsets here, so its cases load no zone.
TEST(ZoneRules, OffsetsAcrossSummerTimeAndHistory) {
  struct Case {
    const char* zone;
    int64_t utc;
    int offset;
  };
  const Case cases[] = {
      {"Europe/Berlin", 1648342799, 3600},   // 2022-03-27 00:59:59 UTC, CET
      {"Europe/Berlin", 1648342800, 7200},   // 01:00:00 UTC, CEST from then on
      {"Europe/Berlin", 1667091599, 7200},   // 2022-10-30 00:59:59 UTC
      {"Europe/Berlin", 1667091600, 3600},   // 01:00:00 UTC, back to CET
      {"Asia/Tokyo", 1656619200, 9 * 3600},  // no summer time
      {"America/New_York", 1656619200, -4 * 3600},
      {"America/New_York", 1641038400, -5 * 3600},
      {"Asia/Kolkata", 1656619200, 5 * 3600 + 1800},
      {"Asia/Kathmandu", 1656619200, 5 * 3600 + 2700},
      {"Pacific/Kiritimati", 1656619200, 14 * 3600},
      {"Pacific/Kiritimati", 0, -(10 * 3600 + 40 * 60)},  // before its 1979 change
  };
  for (const Case& c : cases) {
    ZoneRules rules;
    std::string error;
    ASSERT_TRUE(rules.Load(c.zone, &error)) << c.zone << ": " << error;
    EXPECT_EQ(rules.OffsetAt(c.utc), c.offset) << c.zone << " at " << c.utc;
  }
}

TEST(ZoneRules, NamesThatAreNoZonesAreRefusedAndSaySo) {
  const char* const notNames[] = {"", "../../etc/passwd", "/etc/passwd", "Asia/Tokyo/", "Asia//Tokyo", "Asia/.hidden",
                                  "Asia\\Tokyo", "Asia/Tokyo Time"};
  for (const char* name : notNames) {
    ZoneRules rules;
    std::string error;
    EXPECT_FALSE(rules.Load(name, &error)) << name;
    EXPECT_NE(error.find("not a zone name"), std::string::npos) << error;
  }
  // A well-formed name with no zone behind it fails with a different message, which repeats the
  // name as given to --zone and goes on to say where it was looked for.
  ZoneRules rules;
  std::string error;
  EXPECT_FALSE(rules.Load("Nowhere/City", &error));
  EXPECT_NE(error.find("--zone Nowhere/City: no such zone in "), std::string::npos) << error;
}

TEST(NameWallClock, AUtcInstantInItsZoneAndAWallClockAsItStands) {
  // The instant is near enough to midnight for the date to move too: 20:00 plus 9 hours is 05:00
  // on 1 July, plus 5:45 is 01:45. The kWallClock case also carries 9 hours and must ignore them.
  DatedMoment utc;
  utc.isUtc = true;
  utc.utcSeconds = 1656619200;  // 2022-06-30 20:00:00 UTC
  struct Case {
    ZoneFrom from;
    int offset;
    const char* name;
  };
  const Case cases[] = {
      {ZoneFrom::kFolderPhotos, 9 * 3600, "2022:07:01 05:00:00"},
      {ZoneFrom::kUserZone, -4 * 3600, "2022:06:30 16:00:00"},
      {ZoneFrom::kFileOffset, 5 * 3600 + 2700, "2022:07:01 01:45:00"},
      // A camera that writes its clock's time: the header's, as it stands.
      {ZoneFrom::kWallClock, 9 * 3600, "2022:06:30 20:00:00"},
  };
  for (const Case& c : cases) {
    ZoneChoice zone;
    zone.from = c.from;
    zone.offsetSeconds = c.offset;
    char text[20];
    ASSERT_TRUE(NameWallClock(utc, zone, text));
    EXPECT_STREQ(text, c.name);
  }
  DatedMoment photo;
  std::snprintf(photo.wallClock, sizeof photo.wallClock, "%s", "2022:07:01 06:00:00");
  ZoneChoice recorded;
  recorded.offsetSeconds = 9 * 3600;
  recorded.offsetKnown = true;
  char text[20];
  ASSERT_TRUE(NameWallClock(photo, recorded, text));
  EXPECT_STREQ(text, "2022:07:01 06:00:00");  // a photo's own time is never moved
  // 0 - 3600 gives -3600, and a negative clock time must be refused, not formatted.
  utc.utcSeconds = 0;
  ZoneChoice west;
  west.from = ZoneFrom::kUserZone;
  west.offsetSeconds = -3600;
  EXPECT_FALSE(NameWallClock(utc, west, text));  // before 1970
}

// 2000 has a 29 February and 2100 has none, so the second after 2100:02:28 23:59:59 is 1 March.
// One second past the end of 9999 the year needs five digits, and the text with its closing zero
// would take 21 bytes, not 20.
TEST(NameWallClock, CivilDatesOfLeapDaysAndCenturies) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "1970:01:01 00:00:00"},          {951782400, "2000:02:29 00:00:00"},
      {4107542399, "2100:02:28 23:59:59"}, {4107542400, "2100:03:01 00:00:00"},
      {253402300799, "9999:12:31 23:59:59"},
  };
  for (const Case& c : cases) {
    char text[20];
    ASSERT_TRUE(FormatClockSeconds(c.seconds, text));
    EXPECT_STREQ(text, c.text);
  }
  char text[20];
  EXPECT_FALSE(FormatClockSeconds(253402300800, text));
}

// Letter case does not count, and a serial or model that one side lacks does not part two devices.
// Two different serials do, and two devices without any names are never the same.
TEST(SameDevice, MakeModelAndSerialWhereBothName) {
  struct Case {
    media::Device a, b;
    bool same;
  };
  const Case cases[] = {
      {{"Canon", "Canon EOS R6", ""}, {"CANON", "canon eos r6", "032021000123"}, true},
      {{"Canon", "Canon EOS R6", "1"}, {"Canon", "Canon EOS R6", "2"}, false},
      {{"Canon", "Canon EOS R6", ""}, {"Google", "Pixel 7", ""}, false},
      {{"GoPro", "", ""}, {"GoPro", "HERO9 Black", ""}, true},
      {{"", "", ""}, {"", "", ""}, false},  // neither names one
  };
  for (const Case& c : cases) EXPECT_EQ(SameDevice(c.a, c.b), c.same) << c.a.make << " " << c.b.make;
}

}  // namespace
