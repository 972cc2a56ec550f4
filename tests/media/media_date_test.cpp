// The capture-date readers of every media kind: one table of kinds and
// layouts, real files made by the tools people use and camera samples
// where they exist, small hand-built files for each layout rule; then
// damaged and cut files, which must give no date and take few reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive_name.h"
#include "media_date.h"
#include "media_fixture.h"
#include "media_reading.h"
#include "temp_dir.h"

namespace {

using media::DateOutcome;
using media::DateSource;
using media_testing::Fixture;
using media_testing::ReadBytes;
using media_testing::ReadPath;
using media_testing::Reading;
using namespace testing_support;

constexpr DateSource kOriginal = DateSource::kExifDateTimeOriginal;
constexpr DateSource kDigitized = DateSource::kExifDateTimeDigitized;
constexpr DateSource kApple = DateSource::kQuickTimeCreationDate;
constexpr DateSource kMvhd = DateSource::kMvhd;
constexpr DateSource kNoSource = DateSource::kNone;
// Dating takes a few reads of at most 64 KiB each.
constexpr uint64_t kMaxReads = 8;
constexpr size_t kMaxRead = 64 * 1024;

const char kDate[] = "2024:01:02 03:04:05";
const char kDate2[] = "2023:11:12 13:14:15";

TiffRecipe Tiff(bool bigEndian, const std::string& original = kDate, const std::string& digitized = "") {
  TiffRecipe recipe;
  recipe.bigEndian = bigEndian;
  recipe.original = original;
  recipe.digitized = digitized;
  return recipe;
}

std::string ExifOnly(bool bigEndian) { return BuildTiff(Tiff(bigEndian)); }

// The chunks of a real PNG, each whole (length, type, data, CRC), in order.
std::vector<std::string> RealPngChunks(const std::string& fixture) {
  std::string png;
  std::vector<std::string> chunks;
  if (!ReadFile(Fixture(fixture), &png)) return chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                      (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
    chunks.push_back(png.substr(at, 12 + length));
    at += 12 + length;
  }
  return chunks;
}

// The real PNG with its eXIf chunk moved behind the image data.
std::string RealPngExifLast() {
  std::string exif, rest("\x89PNG\r\n\x1A\n", 8);
  for (const std::string& chunk : RealPngChunks("photo.png")) {
    std::string type = chunk.substr(4, 4);
    if (type == "eXIf") {
      exif = chunk;
    } else {
      if (type == "IEND") rest += exif;
      rest += chunk;
    }
  }
  return exif.empty() ? "" : rest;
}

struct DateCase {
  const char* name;
  const char* extension;
  const char* fixture;                 // a real file, or nullptr
  std::function<std::string()> build;  // the bytes of a made one
  DateOutcome outcome;
  const char* date;  // the text it must give
  DateSource source;
  CaptureField judged = CaptureField::kNone;  // what ReadCaptureTime says of it
};

std::vector<DateCase> Cases() {
  const DateOutcome found = DateOutcome::kFound, none = DateOutcome::kNoDate;
  MovieRecipe v1;
  v1.mvhdVersion = 1;
  v1.creation = Mp4Time(2019, 12, 20, 17, 8, 32);
  v1.moovLast = false;
  MovieRecipe large;
  large.creation = Mp4Time(2019, 12, 20, 17, 8, 32);
  large.largeMdat = true;
  MovieRecipe apple = large;
  apple.appleDate = "2019-12-20T18:08:32+0100";
  MovieRecipe zero;
  TiffRecipe cr2 = Tiff(false), rw2 = Tiff(false), orf = Tiff(false), orfBig = Tiff(true), noPointer = Tiff(false);
  cr2.ifd0Offset = 16;
  rw2.magic = 0x55;
  rw2.ifd0Offset = 24;
  orf.magic = 0x4F52;
  orfBig.magic = 0x4F52;
  noPointer.exifPointer = false;
  TiffRecipe cmt2 = Tiff(false), cmt2Big = Tiff(true, kDate, kDate2);
  cmt2.exifFirst = cmt2Big.exifFirst = true;

  std::string jfif = JpegSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  std::string icc = JpegSegment(0xE2, "ICC_PROFILE" + std::string(200, 'p'));
  std::string comment = JpegSegment(0xFE, "made by hand");
  std::string xmp = JpegSegment(0xE1, "http://ns.adobe.com/xap/1.0/" + std::string(1, '\0') + "<x/>");

  return {
      // JPEG: real files first.
      {"ImageMagick JPEG, EXIF behind JFIF", ".jpg", "photo.jpg", nullptr, found, "2021:03:04 05:06:07", kOriginal},
      {"JPEG with DateTimeDigitized alone", ".jpeg", "digitized.jpg", nullptr, found, "2021:03:04 05:06:08", kDigitized},
      {"JPEG without EXIF", ".jpg", "plain.jpg", nullptr, none, nullptr, kNoSource},
      {"Nikon D2H, JFIF first", ".jpg", "goexif/sample1.jpg", nullptr, found, "2003:11:23 18:07:37", kOriginal},
      {"iPhone 4S, JFIF first", ".jpg", "goexif/has-lens-info.jpg", nullptr, found, "2014:09:01 15:03:47", kOriginal},
      {"HTC One M8, JFIF first", ".JPG", "goexif/geodegrees_as_string.jpg", nullptr, found, "2014:04:26 19:09:19",
       kOriginal},
      {"camera sample dated 2216", ".jpg", "goexif/2216-11-15-11-46-51-sep-2216-11-15-11-46-51a.jpg", nullptr, found,
       "2216:11:15 11:46:51", kOriginal, CaptureField::kYear},
      {"JPEG, EXIF first, little-endian", ".jpg", nullptr, [] { return BuildJpegFile({}, ExifOnly(false)); }, found,
       kDate, kOriginal},
      {"JPEG, EXIF behind JFIF, ICC, comment, big-endian", ".jpe", nullptr,
       [=] { return BuildJpegFile({jfif, icc, comment}, ExifOnly(true)); }, found, kDate, kOriginal},
      {"JPEG, XMP segment in front of EXIF", ".jfif", nullptr, [=] { return BuildJpegFile({xmp}, ExifOnly(false)); },
       found, kDate, kOriginal},
      {"JPEG, fill bytes in front of a marker", ".jpg", nullptr,
       [=] { return BuildJpegFile({jfif, std::string("\xFF\xFF", 2)}, ExifOnly(false)); }, found, kDate, kOriginal},
      {"JPEG, both dates: the original wins", ".jpg", nullptr,
       [] { return BuildJpegFile({}, BuildTiff(Tiff(true, kDate, kDate2))); }, found, kDate, kOriginal},
      {"JPEG, EXIF only behind the image data", ".jpg", nullptr,
       [=] {
         std::string file = BuildJpegFile({jfif}, "");
         return file.substr(0, file.size() - 2) + JpegSegment(0xE1, std::string("Exif\0\0", 6) + ExifOnly(false));
       },
       none, nullptr, kNoSource},
      {"JPEG, date in range only by its field", ".jpg", nullptr,
       [] { return BuildJpegFile({}, BuildTiff(Tiff(false, "2024:13:02 03:04:05"))); }, found, "2024:13:02 03:04:05",
       kOriginal, CaptureField::kMonth},

      // HEIF.
      {"HEIC from heif-enc", ".heic", "photo.heic", nullptr, found, "2021:03:04 05:06:07", kOriginal},
      {"HEIF, Exif item in mdat, iloc version 0", ".HEIF", nullptr, [] { return BuildHeif(ExifOnly(false), false, 0); },
       found, kDate, kOriginal},
      {"HEIF, Exif item in idat, iloc version 1", ".hif", nullptr, [] { return BuildHeif(ExifOnly(true), true, 1); },
       found, kDate, kOriginal},
      {"AVIF, iloc version 2", ".avif", nullptr, [] { return BuildHeif(BuildTiff(Tiff(false, "", kDate2)), false, 2); },
       found, kDate2, kDigitized},

      // PNG.
      {"PNG dated by ExifTool", ".png", "photo.png", nullptr, found, "2021:03:04 05:06:07", kOriginal},
      {"real PNG, eXIf moved behind the image data", ".png", nullptr, RealPngExifLast, found, "2021:03:04 05:06:07",
       kOriginal},
      {"PNG, eXIf behind IDAT, big-endian", ".PNG", nullptr, [] { return BuildPng(ExifOnly(true), true); }, found, kDate,
       kOriginal},
      {"PNG, eXIf with JPEG's Exif prefix", ".png", nullptr,
       [] { return BuildPng(std::string("Exif\0\0", 6) + ExifOnly(false), false); }, found, kDate, kOriginal},

      // TIFF and the RAW formats built on it.
      {"TIFF, little-endian, by ExifTool", ".tif", "photo-ii.tif", nullptr, found, "2021:03:04 05:06:07", kOriginal},
      {"TIFF, big-endian, by ExifTool", ".TIFF", "photo-mm.tif", nullptr, found, "2021:03:04 05:06:07", kOriginal},
      {"CR2, IFD0 at 16", ".cr2", nullptr, [=] { return BuildTiff(cr2); }, found, kDate, kOriginal},
      {"RW2 header", ".rw2", nullptr, [=] { return BuildTiff(rw2); }, found, kDate, kOriginal},
      {"ORF header IIRO", ".orf", nullptr, [=] { return BuildTiff(orf); }, found, kDate, kOriginal},
      {"ORF header MMOR", ".ORF", nullptr, [=] { return BuildTiff(orfBig); }, found, kDate, kOriginal},
      {"DNG, DateTimeDigitized alone, big-endian", ".dng", nullptr,
       [] { return BuildTiff(Tiff(true, "", kDate2)); }, found, kDate2, kDigitized},
      {"NEF without an Exif IFD", ".nef", nullptr, [=] { return BuildTiff(noPointer); }, none, nullptr, kNoSource},

      // CR3.
      {"CR3, CMT2 little-endian", ".cr3", nullptr, [=] { return BuildCr3(BuildTiff(cmt2)); }, found, kDate, kOriginal},
      {"CR3, CMT2 big-endian", ".CR3", nullptr, [=] { return BuildCr3(BuildTiff(cmt2Big)); }, found, kDate, kOriginal},

      // Video; mvhd shown in UTC here (the zone test shows others).
      {"MP4 by ffmpeg, moov behind mdat", ".mp4", "clip.mp4", nullptr, found, "2020:08:27 21:16:12", kMvhd},
      {"MP4 by ffmpeg, moov first", ".mp4", "clip-faststart.mp4", nullptr, found, "2020:08:27 21:16:12", kMvhd},
      {"MOV by ffmpeg", ".mov", "clip.mov", nullptr, found, "2020:08:27 21:16:12", kMvhd},
      {"MOV with Apple's creation date by ExifTool", ".MOV", "clip-apple.mov", nullptr, found, "2020:08:27 23:16:12",
       kApple},
      {"mvhd version 1, moov first", ".m4v", nullptr, [=] { return BuildMovie(v1); }, found, "2019:12:20 17:08:32",
       kMvhd},
      {"moov behind a 64-bit mdat", ".3gp", nullptr, [=] { return BuildMovie(large); }, found, "2019:12:20 17:08:32",
       kMvhd},
      {"Apple's key before mvhd", ".mov", nullptr, [=] { return BuildMovie(apple); }, found, "2019:12:20 18:08:32",
       kApple},
      {"mvhd creation time 0", ".mp4", nullptr, [=] { return BuildMovie(zero); }, none, nullptr, kNoSource},
  };
}

class MediaDateTable : public ::testing::Test {
 protected:
  media_testing::ScopedTimeZone utc_{"UTC0"};
};

TEST_F(MediaDateTable, EveryKindAndLayoutGivesItsDate) {
  for (const DateCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Reading r;
    if (c.fixture) {
      r = ReadPath(c.extension, Fixture(c.fixture));
      ASSERT_TRUE(r.opened) << "missing fixture " << Fixture(c.fixture);
    } else {
      std::string bytes = c.build();
      ASSERT_FALSE(bytes.empty());
      r = ReadBytes(c.extension, bytes);
    }
    EXPECT_EQ(r.date.outcome, c.outcome) << r.date.reason;
    EXPECT_EQ(r.date.source, c.source);
    if (c.date) {
      EXPECT_STREQ(r.date.text, c.date);
      CaptureTime time;
      EXPECT_EQ(ReadCaptureTime(r.date.text, &time), c.judged);
    } else {
      EXPECT_STRNE(r.date.reason, "");
    }
    EXPECT_LE(r.reads, kMaxReads);
    EXPECT_LE(r.largestRead, kMaxRead);
    // What dating each file took, for the benchmark notes.
    std::printf("media-figures: %-50s %-5s %-4s reads %llu bytes %llu\n", c.name, c.extension,
                c.fixture ? "real" : "made", static_cast<unsigned long long>(r.reads),
                static_cast<unsigned long long>(r.bytes));
  }
}

// goexif's camera samples carry their DateTimeOriginal in their names.
TEST(MediaDateSamples, CameraSamplesGiveTheDateInTheirNames) {
  const char* const kNames[] = {
      "2004-01-11-22-45-15-sep-2004-01-11-22-45-15a.jpg", "2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg",
      "2007-05-12-08-19-07-sep-2007-05-12-08-19-07a.jpg", "2008-06-02-10-03-57-sep-2008-06-02-10-03-57a.jpg",
      "2009-06-11-19-23-18-sep-2009-06-11-19-23-18a.jpg", "2011-10-28-17-50-18-sep-2011-10-28-17-50-18a.jpg",
      "2011-10-28-18-25-43-sep-2011-10-28-18-25-43.jpg",  "2011-11-18-15-38-34-sep-Photo11181538.jpg",
      "2012-12-19-21-38-40-sep-temple_square1.jpg",        "2012-12-21-11-15-19-sep-IMG_0001.jpg",
      "2013-02-05-23-12-09-sep-DSCI0001.jpg",               "2099-08-12-19-59-29-sep-2099-08-12-19-59-29a.jpg",
  };
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    Reading r = ReadPath(".jpg", Fixture(std::string("goexif/") + name));
    ASSERT_TRUE(r.opened);
    char expected[20];
    std::snprintf(expected, sizeof expected, "%.4s:%.2s:%.2s %.2s:%.2s:%.2s", name, name + 5, name + 8, name + 11,
                  name + 14, name + 17);
    EXPECT_EQ(r.date.outcome, DateOutcome::kFound) << r.date.reason;
    EXPECT_STREQ(r.date.text, expected);
    EXPECT_LE(r.reads, kMaxReads);
  }
}

// goexif's samples without a date, among them its damaged ones (a tag of a
// huge count, directories that lead in a circle, offsets of 2^32 - 1).
TEST(MediaDateSamples, SamplesWithoutADateGiveNoneAfterFewReads) {
  for (const char* name : {"huge_tag_exif.jpg", "infinite_loop_exif.jpg", "max_uint32_exif.jpg", "f1-exif.jpg",
                           "FailedHash-NoDate-sep-remembory.jpg"}) {
    SCOPED_TRACE(name);
    Reading r = ReadPath(".jpg", Fixture(std::string("goexif/") + name));
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.date.outcome, DateOutcome::kNoDate) << r.date.reason;
    EXPECT_LE(r.reads, kMaxReads);
  }
}

// Damaged files: each gives no date (or a damaged structure) and stops
// after a few reads, whatever its stored numbers say.
struct DamagedCase {
  const char* name;
  const char* extension;
  std::function<std::string()> build;
  DateOutcome outcome;
};

std::string Patch(std::string bytes, size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

std::vector<DamagedCase> DamagedCases() {
  const DateOutcome bad = DateOutcome::kMalformed, none = DateOutcome::kNoDate;
  std::string tiff = ExifOnly(false);  // IFD0 at 8, the Exif IFD at 38, its date at 68
  std::string jpeg = BuildJpegFile({}, tiff);
  MovieRecipe movie;
  movie.creation = Mp4Time(2019, 12, 20, 17, 8, 32);
  std::string heif = BuildHeif(ExifOnly(false), false, 1);
  size_t iloc = heif.find("iloc");
  return {
      {"no start of image", ".jpg", [] { return std::string("\xFF\xD9 not a JPEG", 13); }, bad},
      {"JPEG segment length 1", ".jpg", [=] { return Patch(jpeg, 4, std::string("\0\x01", 2)); }, bad},
      {"JPEG segment longer than the file", ".jpg", [=] { return Patch(jpeg, 4, "\xFF\xF0"); }, bad},
      {"JPEG of nothing but segments", ".jpg",
       [] { std::string f("\xFF\xD8", 2); for (int i = 0; i < 5000; ++i) f += JpegSegment(0xFE, ""); return f; },
       bad},
      {"TIFF byte-order mark broken", ".jpg", [=] { return Patch(jpeg, 12, "XX"); }, bad},
      {"BigTIFF", ".tif", [=] { return Patch(tiff, 2, std::string("\x2B\0", 2)); }, bad},
      {"IFD0 far past the end", ".tif", [=] { return Patch(tiff, 4, "\xF0\xFF\xFF\xFF"); }, bad},
      {"IFD0 of 65535 entries", ".tif", [=] { return Patch(tiff, 8, "\xFF\xFF"); }, bad},
      {"Exif IFD past the end", ".cr2", [=] { return Patch(tiff, 30, "\xFF\xFF\xFF\xFF"); }, bad},
      {"Exif IFD pointer 0", ".arw", [=] { return Patch(tiff, 30, std::string(4, '\0')); }, none},
      {"Exif IFD is IFD0 again", ".nef", [=] { return Patch(tiff, 30, std::string("\x08\0\0\0", 4)); }, none},
      {"date text past the end", ".jpg", [=] { return Patch(jpeg, 12 + 60, "\xFC\xFF\xFF\xFF"); }, bad},
      {"date text across the end of the segment", ".jpg",
       [=] { return Patch(jpeg, 4, std::string("\0\x5A", 2)); }, bad},
      {"no PNG signature", ".png", [] { return std::string("\x89PNX\r\n\x1A\n", 8); }, bad},
      {"PNG chunk of 2 GiB", ".png", [] { return Patch(BuildPng(ExifOnly(false), false), 8, "\x80\0\0\0"); }, bad},
      {"PNG cut short before IEND", ".png",
       [] { return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", std::string(13, '\0')) + PngChunk("IDAT", "x"); },
       bad},
      {"box shorter than its header", ".mp4", [=] { return Patch(BuildMovie(movie), 0, std::string("\0\0\0\x04", 4)); },
       bad},
      {"box longer than the file", ".mov", [=] { return Patch(BuildMovie(movie), 0, "\x7F\xFF\xFF\xFF"); }, bad},
      {"64-bit box size near 2^64", ".mp4",
       [] {
         MovieRecipe s;
         s.largeMdat = true;
         std::string m = BuildMovie(s);
         return Patch(m, m.find("mdat") + 4, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF0");
       },
       bad},
      {"video without moov", ".mp4", [] { return Box("ftyp", "isom") + Box("mdat", "frames"); }, none},
      {"moov without mvhd", ".mp4", [] { return Box("moov", Box("trak", "")); }, bad},
      {"HEIF without meta", ".heic", [] { return Box("ftyp", "heic") + Box("mdat", ""); }, none},
      {"HEIF item offset beyond the file", ".heic",
       // The Exif item's extent offset: behind the type, version and flags,
       // sizes, count, the first item (16 bytes) and the second's 8 bytes.
       [=] { return Patch(heif, iloc + 36, "\xFF\xFF\xFF\x00"); }, bad},
      {"HEIF iloc with 3-byte offsets", ".heic", [=] { return Patch(heif, iloc + 8, "\x33"); }, bad},
      {"HEIF iloc of 65535 items", ".heic", [=] { return Patch(heif, iloc + 10, "\xFF\xFF"); }, bad},
      {"CR3 without Canon's box", ".cr3", [] { return Box("moov", FullBox("mvhd", 0, "")); }, none},
  };
}

TEST(MediaDateDamaged, GivesNoDateAfterFewReads) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    Reading r = ReadBytes(c.extension, c.build());
    EXPECT_EQ(r.date.outcome, c.outcome) << r.date.reason;
    EXPECT_STRNE(r.date.reason, "");
    EXPECT_LE(r.reads, kMaxReads);
  }
}

// Every made file of the table cut at every length: either the whole date
// still arrives or none does, and the reads stay few.
TEST_F(MediaDateTable, CutFilesNeverGiveAnotherDate) {
  for (const DateCase& c : Cases()) {
    if (c.fixture || c.outcome != DateOutcome::kFound) continue;
    SCOPED_TRACE(c.name);
    std::string bytes = c.build();
    // Every cut in the first and the last 4 KiB, where the headers and
    // trailing metadata lie; within a large file's image data, some.
    for (size_t length = 0; length < bytes.size();
         length += length < 4096 || length + 4096 >= bytes.size() ? 1 : 4093) {
      Reading r = ReadBytes(c.extension, bytes.data(), length);
      if (r.date.Found()) {
        EXPECT_STREQ(r.date.text, c.date) << "cut at " << length;
      } else {
        EXPECT_STRNE(r.date.reason, "") << "cut at " << length;
      }
      EXPECT_LE(r.reads, kMaxReads) << "cut at " << length;
    }
  }
}

// PNG at a real image's size: image data of 4 MiB in IDAT chunks of 8 KiB,
// as libpng writes them. An eXIf just before IEND is found from the last
// block, in a few reads; one that is not certainly a chunk there (a wrong
// CRC, no chain to IEND) leaves the answer to the walk through every chunk.
constexpr size_t kIdatChunk = 8192;
constexpr int kIdatChunks = 512;

// The image data, its last IDAT ending in lastIdatEnd; before and behind
// it the given chunks.
std::string LargePng(const std::string& before, const std::string& lastIdatEnd, const std::string& behind) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  png += PngChunk("IHDR", Be32(1024) + Be32(1024) + std::string("\x08\x06\x00\x00\x00", 5));
  png += before;
  std::string data(kIdatChunk, '\0');
  uint32_t noise = 12345;
  for (char& c : data) c = static_cast<char>((noise = noise * 1103515245 + 12345) >> 24);
  for (int i = 0; i < kIdatChunks; ++i) {
    png += PngChunk("IDAT", i + 1 < kIdatChunks ? data : data.substr(lastIdatEnd.size()) + lastIdatEnd);
  }
  return png + behind + PngChunk("IEND", "");
}

// The eXIf chunk ExifTool wrote into the real PNG, its CRC as written.
std::string RealExifChunk() {
  for (const std::string& chunk : RealPngChunks("photo.png")) {
    if (chunk.compare(4, 4, "eXIf") == 0) return chunk;
  }
  return "";
}

struct LargePngCase {
  const char* name;
  std::function<std::string()> build;
  DateOutcome outcome;
  const char* date;
  uint64_t minReads, maxReads;
};

std::vector<LargePngCase> LargePngCases() {
  const DateOutcome found = DateOutcome::kFound, none = DateOutcome::kNoDate, bad = DateOutcome::kMalformed;
  const char* const kRealDate = "2021:03:04 05:06:07";
  // The walk reads every 64 KiB block the image data spans; half of them
  // tells it went through.
  const uint64_t kWalked = kIdatChunks * kIdatChunk / kMaxRead / 2, kAny = UINT64_MAX;
  std::string exif = RealExifChunk();
  std::string wrongCrc = exif;
  wrongCrc.back() = static_cast<char>(wrongCrc.back() ^ 1);
  std::string tiff = exif.size() > 12 ? exif.substr(8, exif.size() - 12) : "";
  return {
      {"eXIf behind the image data", [=] { return LargePng("", "", exif); }, found, kRealDate, 1, 3},
      {"eXIf before the image data", [=] { return LargePng(exif, "", ""); }, found, kRealDate, 1, 3},
      // The walk compares no CRC and takes it.
      {"eXIf behind the image data, CRC wrong", [=] { return LargePng("", "", wrongCrc); }, found, kRealDate,
       kWalked, kAny},
      // A whole eXIf chunk, CRC and all, among the last image data.
      {"eXIf chunk inside the last IDAT", [=] { return LargePng("", exif + "more image data", ""); }, none, nullptr,
       kWalked, kAny},
      // An eXIf pattern at the end of the last IDAT whose "CRC" is the
      // IDAT's own: it chains to IEND, its CRC is wrong.
      {"eXIf pattern ending the last IDAT", [=] { return LargePng("", Be32(uint32_t(tiff.size())) + "eXIf" + tiff, ""); },
       none, nullptr, kWalked, kAny},
      {"cut inside the image data", [=] { return LargePng("", "", exif).substr(0, kIdatChunk * kIdatChunks / 2); }, bad,
       nullptr, 1, kAny},
      {"cut behind the last IDAT", [=] { std::string f = LargePng("", "", ""); return f.substr(0, f.size() - 12); },
       bad, nullptr, kWalked, kAny},
      {"cut inside IEND, behind eXIf", [=] { std::string f = LargePng("", "", exif); return f.substr(0, f.size() - 4); },
       found, kRealDate, kWalked, kAny},
      // A chain broken within the image data: the walk alone finds the file
      // malformed; the whole eXIf...IEND at its end now gives the date.
      {"IDAT length broken, eXIf behind the image data",
       [=] { std::string f = LargePng("", "", exif); return Patch(f, 33 + 100 * (kIdatChunk + 12), "\x7F\xFF\xFF\xFF"); },
       found, kRealDate, 1, 3},
  };
}

TEST(MediaDateLargePng, ExifBeforeIendTakesAFewReads) {
  ASSERT_FALSE(RealExifChunk().empty()) << "missing fixture " << Fixture("photo.png");
  for (const LargePngCase& c : LargePngCases()) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.build();
    Reading r = ReadBytes(".png", bytes);
    EXPECT_EQ(r.date.outcome, c.outcome) << r.date.reason;
    if (c.date) {
      EXPECT_STREQ(r.date.text, c.date);
    } else {
      EXPECT_STRNE(r.date.reason, "");
    }
    EXPECT_GE(r.reads, c.minReads);
    EXPECT_LE(r.reads, c.maxReads);
    EXPECT_LE(r.largestRead, kMaxRead);
    std::printf("media-figures: PNG of 4 MiB, %-47s reads %llu bytes %llu\n", c.name,
                static_cast<unsigned long long>(r.reads), static_cast<unsigned long long>(r.bytes));
  }
}

}  // namespace
