// What real files made by ExifTool and ffmpeg say of their zone and device,
// and the ISO offsets as writers end their dates with them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "media_reading.h"
#include "zone_clues.h"

namespace {

using media_testing::Fixture;

// Opens the fixture for one read and closes it before returning, so callers look at the clues when
// the file is already shut. The kind comes from the caller, not from the name's extension.
media::ZoneClues CluesOf(media::MediaKind kind, const std::string& name) {
  FILE* file = std::fopen(Fixture(name).c_str(), "rb");
  // EXPECT, not ASSERT: ASSERT returns without a value, which a function returning ZoneClues can't
  // do. The test is marked failed and default clues go back instead.
  EXPECT_NE(file, nullptr) << name;
  if (!file) return media::ZoneClues();
  media::FileMediaSource source(file);
  media::ZoneClues clues = media::ReadZoneClues(kind, source);
  // The source reads through this handle, so the close has to come after ReadZoneClues.
  std::fclose(file);
  return clues;
}

// Each row gives a fixture's whole set of clues, including those that must stay empty. Offsets are
// seconds east of UTC, so the camera's -4 hours is -14400. offsetFrom names the tag that gave the
// offset and is empty when there was none.
TEST(ZoneClues, RealFilesTellTheirOffsetsDevicesAndWallClockMakers) {
  struct Case {
    const char* name;
    media::MediaKind kind;
    bool hasOffset;
    int offset;
    const char* from;
    const char* make;
    const char* model;
    const char* serial;
    const char* wallClockMaker;
  };
  const media::MediaKind jpeg = media::MediaKind::kJpeg, video = media::MediaKind::kVideo;
  const Case cases[] = {
      {"travel-tokyo.jpg", jpeg, true, 9 * 3600, "exif:OffsetTimeOriginal", "Google", "Pixel 7", "", nullptr},
      {"travel-tokyo.heic", media::MediaKind::kHeif, true, 9 * 3600, "exif:OffsetTimeOriginal", "Google", "Pixel 7", "",
       nullptr},
      {"travel-camera.jpg", jpeg, true, -4 * 3600, "exif:OffsetTime", "Canon", "Canon EOS R6", "032021000123", nullptr},
      {"travel-gopro.jpg", jpeg, false, 0, "", "GoPro", "HERO9 Black", "", nullptr},
      {"travel-android.mp4", video, false, 0, "", "", "", "", nullptr},
      {"travel-camera.mp4", video, false, 0, "", "Canon", "Canon EOS R6", "", nullptr},
      {"travel-iphone.mov", video, true, 9 * 3600, "quicktime:creationdate", "Apple", "iPhone 13", "", nullptr},
      {"travel-xmp.mp4", video, true, 9 * 3600, "xmp:CreateDate", "", "", "", nullptr},
      {"travel-gopro.mp4", video, false, 0, "", "GoPro", "", "", "GoPro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const media::ZoneClues clues = CluesOf(c.kind, c.name);
    EXPECT_EQ(clues.hasOffset, c.hasOffset);
    EXPECT_EQ(clues.offsetSeconds, c.offset);
    EXPECT_STREQ(clues.offsetFrom, c.from);
    EXPECT_EQ(clues.device.make, c.make);
    EXPECT_EQ(clues.device.model, c.model);
    EXPECT_EQ(clues.device.serial, c.serial);
    // A null maker is turned into an empty string on both sides, so the two count as equal here.
    EXPECT_STREQ(clues.wallClockMaker ? clues.wallClockMaker : "", c.wallClockMaker ? c.wallClockMaker : "");
  }
  // The wall clock is the local time without its offset: 06:00:00 at +9 hours is 21:00:00 UTC the
  // day before.
  EXPECT_STREQ(CluesOf(jpeg, "travel-tokyo.jpg").wallClock, "2022:07:01 06:00:00");
}

// The sign covers hours and minutes together: -0530 is -(18000 + 1800) = -19800. An offset may
// stand alone, as +05:45 does, but a lone Z is refused, and so are +15:00 and a minute of 60.
TEST(ZoneClues, IsoOffsetsAtTheEndOfADate) {
  struct Case {
    const char* text;
    bool found;
    int seconds;
  };
  const Case cases[] = {
      {"2022-07-01T05:30:00+09:00", true, 9 * 3600},
      {"2022-07-01T05:30:00-0530", true, -(5 * 3600 + 30 * 60)},
      {"+05:45", true, 5 * 3600 + 45 * 60},
      {"2022-07-01T05:30:00Z", true, 0},
      {"2022-07-01T05:30:00", false, 0},
      {"2022-07-01", false, 0},
      {"2022-07-01T05:30:00+15:00", false, 0},
      {"2022-07-01T05:30:00+09:60", false, 0},
      {"Z", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    int seconds = 0;
    EXPECT_EQ(media::ReadIsoOffset(c.text, std::strlen(c.text), &seconds), c.found) << c.text;
    // The seconds are compared only when an offset was found; a refused text makes no promise
    // about them.
    if (c.found) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

}  // namespace
