// The readers of the kinds older cameras, camcorders and phones write: one
// table per reader, real files made by ffmpeg, ImageMagick and ExifTool
// where those tools write the kind, else files built after the format's
// published layout; then the order of an EXIF record's dates, and the
// structure checks of each kind, whole and cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media_date.h"
#include "media_filing_date.h"
#include "media_fixture.h"
#include "media_reading.h"
#include "temp_dir.h"

namespace {

using media::DateOutcome;
using media::DateSource;
using media_testing::Fixture;
using namespace testing_support;

// Hands real fixtures and files built in memory to the media readers, which are picked by
// extension, and compares the outcome, date text and source they report. The builders wrap one
// small EXIF record or MDPM block in the layout of each container, so the expected date stays the
// same while the way to it changes. Later tests look at the MDPM zone byte, pass readings on to
// FirstUsableDate, and run the structure check on whole and shortened bytes. The table test also
// limits the number and size of reads, so a reader that finds its date by scanning too much fails.
const DateOutcome kFound = DateOutcome::kFound, kNone = DateOutcome::kNoDate, kBad = DateOutcome::kMalformed;
const char kDate[] = "2024:01:02 03:04:05";
const char kRealDate[] = "2021:03:04 05:06:07";

// The bare TIFF record that the other builders embed; little-endian unless asked, so a case that
// passes true covers the other byte order in its container.
std::string Tiff(const std::string& original, const std::string& digitized = "", bool bigEndian = false) {
  TiffRecipe recipe;
  recipe.bigEndian = bigEndian;
  recipe.original = original;
  recipe.digitized = digitized;
  return BuildTiff(recipe);
}

std::string DatedJpeg() { return BuildJpegFile({}, Tiff(kDate)); }

// The date is split over two tagged entries: 0x18 holds the zone and the first three bytes, 0x19
// the other four. For 20 24 03 15 10 30 45 that is 2024-03 in the first and day 15, 10:30:45 in
// the second. The date must have all seven bytes.
std::string Mdpm(unsigned char zone, const std::string& date) {  // date: 7 BCD bytes, century first
  return MdpmSei(std::string(1, '\x18') + static_cast<char>(zone) + date.substr(0, 3) + '\x19' + date.substr(3, 4));
}

// A row names a fixture or has a build function. The fixture is used when it is set, and build is
// called only when it is nullptr, so a row without a fixture must have a build function.
struct KindCase {
  const char* name;
  const char* extension;
  const char* fixture;                 // a real file, or nullptr
  std::function<std::string()> build;  // else the bytes of a built one
  DateOutcome outcome;
  // With nullptr here the test demands a reason from the reader in place of a date.
  const char* date;
  DateSource source;
};

std::vector<KindCase> Cases() {
  const DateSource original = DateSource::kExifDateTimeOriginal, none = DateSource::kNone;
  // The build functions run after Cases() has returned, so those that use this local string
  // capture it by value; a reference would dangle.
  const std::string bcd2024 = std::string("\x20\x24\x03\x15\x10\x30\x45", 7);
  // Some rows turn on small details. 170 zero bytes in front push an MDPM block over the end of a
  // 188-byte packet, so it must be joined from two. 0x2A is no BCD byte, since its low digit is
  // 10; that gives no date, not a malformed file. Casio's 1:42PM has no seconds and must come out
  // as 13:42:00. The AVI stream header's record drops the first 8 bytes of the TIFF, its header.
  return {
      // RAF: the embedded JPEG's EXIF.
      {"RAF, JPEG with EXIF", ".RAF", nullptr, [] { return BuildRaf(DatedJpeg()); }, kFound, kDate, original},
      {"RAF, JPEG without EXIF", ".raf", nullptr, [] { return BuildRaf(BuildJpegFile({}, "")); }, kNone, nullptr, none},
      {"RAF, JPEG past the end", ".raf", nullptr, [] { std::string f = BuildRaf(DatedJpeg()); return f.substr(0, f.size() - 10); },
       kBad, nullptr, none},
      {"RAF, no header", ".raf", nullptr, [] { return std::string("FUJIFILM-CCD ") + DatedJpeg(); }, kBad, nullptr, none},
      // MRW: the TTW block.
      {"MRW, TTW block", ".MRW", nullptr, [] { return BuildMrw(Tiff(kDate, "", true)); }, kFound, kDate, original},
      {"MRW, no TTW block", ".mrw", nullptr,
       [] { return std::string("\0MRM\0\0\0\x0C\0PRD\0\0\0\x04....", 20) + "raw"; }, kNone, nullptr, none},
      {"MRW, block past its header", ".mrw", nullptr,
       [] { std::string f = BuildMrw(Tiff(kDate)); return f.replace(12, 4, "\x7F\0\0\0"); }, kBad, nullptr, none},
      // X3F: the JPEG preview its directory lists.
      {"X3F, JPEG preview", ".X3F", nullptr, [] { return BuildX3f(DatedJpeg()); }, kFound, kDate, original},
      {"X3F, directory pointer broken", ".x3f", nullptr,
       [] { std::string f = BuildX3f(DatedJpeg()); return f.replace(f.size() - 4, 4, "\x10\0\0\0"); }, kBad, nullptr,
       none},
      // IIQ is a TIFF file.
      {"IIQ", ".IIQ", nullptr, [] { return Tiff(kDate); }, kFound, kDate, original},
      // WebP: its EXIF chunk.
      {"WebP by ImageMagick, dated by ExifTool", ".webp", "photo.webp", nullptr, kFound, kRealDate, original},
      {"WebP, EXIF chunk with JPEG's Exif prefix", ".WEBP", nullptr,
       [] { return BuildRiff("WEBP", RiffChunk("VP8 ", "frame") + RiffChunk("EXIF", std::string("Exif\0\0", 6) + Tiff(kDate))); },
       kFound, kDate, original},
      {"WebP without EXIF", ".webp", nullptr, [] { return BuildRiff("WEBP", RiffChunk("VP8L", "frame")); }, kNone, nullptr,
       none},
      {"WebP, chunk past the end", ".webp", nullptr,
       [] { return BuildRiff("WEBP", RiffChunk("VP8 ", "frame")).substr(0, 18); }, kBad, nullptr, none},
      // AVI: IDIT, else a stream header's EXIF.
      {"AVI by ffmpeg with a camera's IDIT", ".AVI", "clip-idit.avi", nullptr, kFound, "2019:05:06 07:08:09",
       DateSource::kAviIdit},
      {"AVI by ffmpeg, no date", ".avi", "clip.avi", nullptr, kNone, nullptr, none},
      {"AVI, IDIT in EXIF's form", ".avi", nullptr, [] { return BuildAvi("2005:08:17 11:42:43"); }, kFound,
       "2005:08:17 11:42:43", DateSource::kAviIdit},
      {"AVI, IDIT as Casio writes it", ".avi", nullptr, [] { return BuildAvi("2001/ 1/27  1:42PM"); }, kFound,
       "2001:01:27 13:42:00", DateSource::kAviIdit},
      {"AVI, stream header's EXIF", ".avi", nullptr,
       [] { return BuildAvi("", "AVIF" + std::string(4, '\0') + Tiff(kDate).substr(8)); }, kFound, kDate, original},
      {"AVI, IDIT of no date", ".avi", nullptr, [] { return BuildAvi("unknown"); }, kNone, nullptr, none},
      {"AVI, header list past the end", ".avi", nullptr, [] { return BuildAvi("2005:08:17 11:42:43").substr(0, 60); },
       kBad, nullptr, none},
      // MPEG transport streams: the MDPM block.
      {"MTS by ffmpeg with an AVCHD camcorder's MDPM", ".MTS", "clip.mts", nullptr, kFound, "2024:03:15 10:30:45",
       DateSource::kMdpm},
      {"M2TS (time codes) by ffmpeg with MDPM", ".m2ts", "clip.m2ts", nullptr, kFound, "2024:03:15 10:30:45",
       DateSource::kMdpm},
      {"MTS by ffmpeg without MDPM", ".mts", "clip-undated.mts", nullptr, kNone, nullptr, none},
      {"MTS, MDPM across packets", ".mts", nullptr,
       [=] { return BuildTransportStream(std::string(170, '\0') + Mdpm(0x12, bcd2024), false); }, kFound,
       "2024:03:15 10:30:45", DateSource::kMdpm},
      {"MTS, MDPM not in BCD", ".mts", nullptr,
       [] { return BuildTransportStream(Mdpm(0x12, std::string("\x20\x2A\x03\x15\x10\x30\x45", 7)), true); }, kNone,
       nullptr, none},
      {"MTS, sync lost", ".mts", nullptr,
       [=] { std::string f = BuildTransportStream(Mdpm(0x12, bcd2024), false); return f.replace(188, 1, "x"); }, kBad,
       nullptr, none},
      // 3G2 and MPO, by the readers of their families.
      {"3G2 by ffmpeg", ".3G2", "clip.3g2", nullptr, kFound, "2019:05:06 07:08:09", DateSource::kMvhd},
      {"MPO: the first image's EXIF", ".MPO", "photo.mpo", nullptr, kFound, kRealDate, original},
      // PNG's EXIF text chunks.
      {"PNG by ImageMagick, zTXt raw profile", ".png", "profile.png", nullptr, kFound, kRealDate, original},
      {"PNG, tEXt raw profile", ".png", nullptr,
       [] { return BuildPngWithExifText("tEXt", "Raw profile type exif", std::string("Exif\0\0", 6) + Tiff(kDate)); },
       kFound, kDate, original},
      {"PNG, iTXt raw profile, no Exif prefix", ".png", nullptr,
       [] { return BuildPngWithExifText("iTXt", "Raw profile type exif", Tiff(kDate, "", true)); }, kFound, kDate,
       original},
      {"PNG, other text chunk", ".png", nullptr,
       [] { return BuildPngWithExifText("tEXt", "Comment", Tiff(kDate)); }, kNone, nullptr, none},
      {"PNG, raw profile without its length", ".png", nullptr,
       [] {
         // tEXt is stored uncompressed, so the profile's heading can be found in the finished
         // file. The eight bytes behind it, where the length stands, are replaced by eight others,
         // which keeps the chunk's own length right: the profile is what is broken, not the PNG.
         std::string png = BuildPngWithExifText("tEXt", "Raw profile type exif", Tiff(kDate));
         return png.replace(png.find("\nexif\n") + 6, 8, "  nolen ");
       },
       kBad, nullptr, none},
  };
}

TEST(CameraKinds, EachReaderGivesItsDateOrSaysWhyNot) {
  // The 3G2 row's date comes from mvhd, which counts in UTC and is shown in local time, so the
  // zone is fixed to get the same text on any machine.
  media_testing::ScopedTimeZone utc("UTC0");
  for (const KindCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    media_testing::Reading r;
    if (c.fixture) {
      r = media_testing::ReadPath(c.extension, Fixture(c.fixture));
      // A missing fixture ends the whole test here, and the rows behind it do not run.
      ASSERT_TRUE(r.opened) << "missing fixture " << Fixture(c.fixture);
    } else {
      r = media_testing::ReadBytes(c.extension, c.build());
    }
    EXPECT_EQ(r.date.outcome, c.outcome) << r.date.reason;
    EXPECT_EQ(r.date.source, c.source);
    if (c.date) {
      EXPECT_STREQ(r.date.text, c.date);
    } else {
      EXPECT_STRNE(r.date.reason, "");
    }
    // Together these limits allow at most 512 KiB per file, whatever its size.
    EXPECT_LE(r.reads, 8u);
    EXPECT_LE(r.largestRead, 64u * 1024);
  }
}

// The expected minutes fit a byte whose low five bits count half hours and whose 0x20 bit means
// west: 0x12 is 18 half hours, +540 minutes; 0x2B is 0x20 plus 11 half hours, -330. Both 0x00 and
// 0xFF give 0 minutes, so only hasZone tells UTC from an unknown zone.
TEST(CameraKinds, MdpmCarriesTheCamcordersZone) {
  const std::string date("\x20\x24\x03\x15\x10\x30\x45", 7);
  struct Case {
    unsigned char zone;
    bool hasZone;
    int minutes;
  } const kCases[] = {{0x12, true, 9 * 60}, {0x2B, true, -(5 * 60 + 30)}, {0x00, true, 0}, {0xFF, false, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.zone);
    const media_testing::Reading r = media_testing::ReadBytes(".mts", BuildTransportStream(Mdpm(c.zone, date), false));
    ASSERT_EQ(r.date.outcome, kFound) << r.date.reason;
    EXPECT_EQ(r.date.hasZone, c.hasZone);
    EXPECT_EQ(r.date.zoneMinutes, c.minutes);
  }
  // The same zone read from a stream ffmpeg wrote, so the result does not rest on the test's own
  // builder alone.
  const media_testing::Reading real = media_testing::ReadPath(".mts", Fixture("clip.mts"));
  EXPECT_TRUE(real.date.hasZone);
  EXPECT_EQ(real.date.zoneMinutes, 9 * 60);
}

// DateTimeOriginal, then DateTimeDigitized: a first date of blanks, zeros or
// a day out of range is no date, whichever kind holds the record.
TEST(CameraKinds, DatesAreTakenInTheirOrder) {
  struct Case {
    const char* what;
    std::string original, digitized;
    const char* taken;
    DateSource source;
  } const kCases[] = {
      {"both usable: the original", kDate, "2023:11:12 13:14:15", kDate, DateSource::kExifDateTimeOriginal},
      {"blank original", "    :  :     :  :  ", "2023:11:12 13:14:15", "2023:11:12 13:14:15",
       DateSource::kExifDateTimeDigitized},
      {"all-zero original", "0000:00:00 00:00:00", "2023:11:12 13:14:15", "2023:11:12 13:14:15",
       DateSource::kExifDateTimeDigitized},
      {"original out of range", "2024:13:45 03:04:05", "2023:11:12 13:14:15", "2023:11:12 13:14:15",
       DateSource::kExifDateTimeDigitized},
      {"neither usable: the original, to be judged", "    :  :     :  :  ", "0000:00:00 00:00:00",
       "    :  :     :  :  ", DateSource::kExifDateTimeOriginal},
  };
  for (const Case& c : kCases) {
    // One record goes through three containers: as a JPEG's EXIF, in that JPEG inside a RAF, and
    // straight in a WebP chunk without the Exif prefix.
    for (const char* extension : {".jpg", ".raf", ".webp"}) {
      SCOPED_TRACE(std::string(c.what) + " " + extension);
      const std::string tiff = Tiff(c.original, c.digitized);
      const std::string jpeg = BuildJpegFile({}, tiff);
      const std::string bytes = std::string(extension) == ".jpg"   ? jpeg
                                : std::string(extension) == ".raf" ? BuildRaf(jpeg)
                                                                   : BuildRiff("WEBP", RiffChunk("EXIF", tiff));
      const media::MediaDate date = FirstUsableDate(media_testing::ReadBytes(extension, bytes).date);
      // This holds for the row with no usable date too: kFound says that a date text was read, not
      // that it is valid. The blank original is passed on as it stands.
      ASSERT_EQ(date.outcome, kFound) << date.reason;
      EXPECT_STREQ(date.text, c.taken);
      EXPECT_EQ(date.source, c.source);
    }
  }
}

TEST(CameraKinds, StructureChecksFindEachKindWholeOrCut) {
  struct Case {
    const char* name;
    const char* extension;
    std::string bytes;
    media::StructureOutcome whole;  // of the file as it is
    size_t cutAt;                   // a copy cut there is not whole; 0: its last 2 bytes lost
  };
  // A lambda that returns a value cannot use ASSERT_TRUE, which returns nothing. A missing fixture
  // therefore yields empty bytes, and the checks below run on those.
  auto real = [](const char* name) {
    std::string bytes;
    EXPECT_TRUE(ReadFile(Fixture(name), &bytes)) << name;
    return bytes;
  };
  const media::StructureOutcome whole = media::StructureOutcome::kWhole;
  // A cut must be shorter than its file, or substr returns the whole of it and the check for
  // damage fails. The stream cuts fall inside a packet: 5000 is 26 packets of 188 bytes and 112
  // more, 5001 is 26 of 192 and 9 more.
  const std::vector<Case> cases = {
      {"RAF", ".raf", BuildRaf(DatedJpeg()), whole, 200},
      {"MRW", ".mrw", BuildMrw(Tiff(kDate)), whole, 30},
      {"X3F", ".x3f", BuildX3f(DatedJpeg()), whole, 0},
      {"AVI by ffmpeg", ".avi", real("clip-idit.avi"), whole, 40000},
      {"WebP by ImageMagick", ".webp", real("photo.webp"), whole, 1000},
      {"MTS by ffmpeg", ".mts", real("clip.mts"), whole, 5000},
      {"M2TS by ffmpeg", ".m2ts", real("clip.m2ts"), whole, 5001},
      {"MPO", ".mpo", real("photo.mpo"), whole, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(media_testing::CheckBytes(c.extension, c.bytes).structure.outcome, c.whole);
    // X3F is the row that uses 0: its directory pointer is the last four bytes, so losing two
    // leaves half a pointer.
    const size_t cutAt = c.cutAt ? c.cutAt : c.bytes.size() - 2;
    const media::Structure cut = media_testing::CheckBytes(c.extension, c.bytes.substr(0, cutAt)).structure;
    // Kinds may report a cut with different outcomes, so the test asks just that it is not kWhole
    // and that a problem is named.
    EXPECT_NE(cut.outcome, whole) << cutAt;
    EXPECT_STRNE(cut.problem, "");
  }
}

}  // namespace
