// Video dates and the machine's time zone: the movie header's UTC instant
// is shown as local time; Apple's creation date keeps its own wall clock.
// And a movie whose moov lies behind more than 4 GiB of media data.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "local_time.h"
#include "media_fixture.h"
#include "media_reading.h"
#include "temp_dir.h"

namespace {

using media::DateSource;
using media_testing::Fixture;
using media_testing::ReadPath;
using media_testing::Reading;
using media_testing::ScopedTimeZone;

struct Zone {
  const char* tz;
  const char* mvhd;  // how 2020-08-27 21:16:12 UTC reads there
};
// Zones without summer time, so that the C libraries of both platforms
// read them alike.
const Zone kZones[] = {
    {"JST-9", "2020:08:28 06:16:12"},
    {"EST5", "2020:08:27 16:16:12"},
};

// The zone that governs this process: set here on POSIX; on Windows the
// system's, fixed as the process starts (under Wine, from the TZ it was
// started with), so only that zone of the table is checked there, each by a
// run of its own (tests/media/CMakeLists.txt).
bool InZone(const char* tz, std::unique_ptr<ScopedTimeZone>* scoped) {
#ifdef _WIN32
  (void)scoped;
  const char* started = std::getenv("TZ");
  return started && std::strcmp(started, tz) == 0;
#else
  scoped->reset(new ScopedTimeZone(tz));
  return true;
#endif
}

TEST(VideoZone, MovieHeaderTimeIsShownInTheMachinesZone) {
  const int64_t instant = 1598562972;  // 2020-08-27 21:16:12 UTC
  int checked = 0;
  for (const Zone& zone : kZones) {
    SCOPED_TRACE(zone.tz);
    std::unique_ptr<ScopedTimeZone> scoped;
    if (!InZone(zone.tz, &scoped)) continue;
    ++checked;
    char text[20];
    ASSERT_TRUE(media::FormatLocalTime(instant, text));
    EXPECT_STREQ(text, zone.mvhd);

    Reading r = ReadPath(".mp4", Fixture("clip.mp4"));
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.date.source, DateSource::kMvhd);
    EXPECT_STREQ(r.date.text, zone.mvhd);
    EXPECT_TRUE(r.date.hasUtc);
    EXPECT_EQ(r.date.utcSeconds, instant);

    // Apple's key is the wall clock where the video was taken, in any zone.
    Reading apple = ReadPath(".mov", Fixture("clip-apple.mov"));
    EXPECT_EQ(apple.date.source, DateSource::kQuickTimeCreationDate);
    EXPECT_STREQ(apple.date.text, "2020:08:27 23:16:12");
  }
  if (checked == 0) GTEST_SKIP() << "started in none of the table's zones";
}

TEST(VideoZone, InstantsOutsideWhatTheTextCanHoldGiveNoText) {
  char text[20];
  EXPECT_FALSE(media::FormatLocalTime(-1, text));
  EXPECT_FALSE(media::FormatLocalTime(INT64_MAX, text));
}

bool Seek(FILE* file, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<int64_t>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// The file source's positions are 64 bits wide: moov is found behind a
// 5 GiB mdat (a sparse file, so nearly nothing is written).
TEST(VideoLargeFile, MoovBehindFiveGibibytesOfMediaData) {
  using namespace testing_support;
  const uint64_t kMdat = (uint64_t{5} << 30) + 16;
  std::string head = Box("ftyp", std::string("isom") + Be32(0) + "isom");
  std::string mdatHeader = Be32(1) + "mdat" + Be64(kMdat);
  std::string moov =
      Box("moov", FullBox("mvhd", 0, Be32(static_cast<uint32_t>(Mp4Time(2020, 8, 27, 21, 16, 12))) +
                                          std::string(96, '\0')));
  TempDir dir;
  std::string path = dir / "big.mp4";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  bool written = std::fwrite((head + mdatHeader).data(), 1, head.size() + 16, file) == head.size() + 16 &&
                 Seek(file, head.size() + kMdat) && std::fwrite(moov.data(), 1, moov.size(), file) == moov.size();
  ASSERT_EQ(std::fclose(file), 0);
  ASSERT_TRUE(written);

  ScopedTimeZone utc("UTC0");
  Reading r = ReadPath(".mp4", path);
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.date.source, DateSource::kMvhd) << r.date.reason;
  EXPECT_STREQ(r.date.text, "2020:08:27 21:16:12");
  EXPECT_LE(r.reads, 4u);
}

}  // namespace
