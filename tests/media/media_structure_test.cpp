// The structure checks of every media kind: real files made by the tools
// people use are whole; the same files cut at several points, and with a
// box, chunk, directory or value pointing past the end or in a circle, are
// not, with what is wrong and where.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "media_fixture.h"
#include "media_reading.h"
#include "temp_dir.h"

namespace {

using media::StructureOutcome;
using media_testing::Checking;
using media_testing::CheckBytes;
using media_testing::CheckPath;
using media_testing::Fixture;
using namespace testing_support;

// The tests hold the largest single read of a check against this limit, and work out from it how
// many reads a JPEG should take.
constexpr size_t kMaxRead = 64 * 1024;

std::string Real(const char* name) {
  std::string bytes;
  ReadFile(Fixture(name), &bytes);
  return bytes;
}

// Overwrites bytes in place, so as long as the new text fits before the end, the length and the
// offsets stored elsewhere stay as they were. A position of npos makes replace throw
// std::out_of_range.
std::string Patch(std::string bytes, size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

std::string Le32(uint32_t v) {
  std::string be = Be32(v);
  return std::string(be.rbegin(), be.rend());
}

// Goes from the last byte to the first, shifting the earlier ones up: bytes 10 01 with size 2 give
// 0x01, then 0x0110. The cast to uint8_t keeps bytes of 0x80 and above from being sign-extended. A
// size above 4 would not fit the result.
uint32_t ReadLe(const std::string& bytes, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// Where a box of type (the first one) or a PNG chunk of type begins.
size_t HeaderOf(const std::string& bytes, const char* type) {
  // Boxes and PNG chunks both put a four-byte length before the type, so a type found at 36 has
  // its header at 32. This is a plain text search, so the type must not appear earlier in the
  // bytes as something else.
  size_t at = bytes.find(type);
  return at == std::string::npos || at < 4 ? std::string::npos : at - 4;
}

TiffRecipe Tiff(bool bigEndian) {
  TiffRecipe recipe;
  recipe.bigEndian = bigEndian;
  return recipe;
}

// CheckCase looks at fixture first and calls build only when fixture is nullptr, so a made case
// must supply build and a real one can leave it empty.
struct WholeCase {
  const char* name;
  const char* extension;
  const char* fixture;                 // a real file, or nullptr
  std::function<std::string()> build;  // the bytes of a made one
};

std::vector<WholeCase> WholeCases() {
  // The lambdas in the list copy these recipes, because they are called after this function has
  // returned.
  MovieRecipe large;
  large.creation = Mp4Time(2019, 12, 20, 17, 8, 32);
  large.largeMdat = true;
  // 18:08:32 at +0100 is 17:08:32 in UTC, so this date and the creation time above name the same
  // instant.
  large.appleDate = "2019-12-20T18:08:32+0100";
  TiffRecipe cr2 = Tiff(false), cmt2 = Tiff(true);
  cr2.ifd0Offset = 16;
  cmt2.exifFirst = true;
  return {
      {"ImageMagick JPEG, EXIF behind JFIF", ".jpg", "photo.jpg", nullptr},
      {"JPEG without EXIF", ".jpg", "plain.jpg", nullptr},
      {"Nikon D2H", ".jpg", "goexif/sample1.jpg", nullptr},
      {"iPhone 4S", ".jpg", "goexif/has-lens-info.jpg", nullptr},
      {"HEIC from heif-enc", ".heic", "photo.heic", nullptr},
      {"PNG dated by ExifTool", ".png", "photo.png", nullptr},
      {"TIFF, little-endian", ".tif", "photo-ii.tif", nullptr},
      {"TIFF, big-endian", ".tif", "photo-mm.tif", nullptr},
      {"MP4 by ffmpeg, moov behind mdat", ".mp4", "clip.mp4", nullptr},
      {"MP4 by ffmpeg, moov first", ".mp4", "clip-faststart.mp4", nullptr},
      {"MOV by ffmpeg", ".mov", "clip.mov", nullptr},
      {"MOV with Apple's creation date by ExifTool", ".mov", "clip-apple.mov", nullptr},
      {"HEIF, Exif item in idat", ".heif", nullptr, [] { return BuildHeif(BuildTiff(Tiff(true)), true, 1); }},
      {"CR3 with Canon's box", ".cr3", nullptr, [=] { return BuildCr3(BuildTiff(cmt2)); }},
      {"movie, 64-bit mdat, Apple's key", ".mov", nullptr, [=] { return BuildMovie(large); }},
      {"CR2, IFD0 at 16", ".cr2", nullptr, [=] { return BuildTiff(cr2); }},
      {"PNG, eXIf behind IDAT", ".png", nullptr, [] { return BuildPng(BuildTiff(Tiff(false)), true); }},
  };
}

Checking CheckCase(const WholeCase& c) {
  // Real files go through the file source and made ones through the memory source, so the one
  // table exercises both.
  return c.fixture ? CheckPath(c.extension, Fixture(c.fixture)) : CheckBytes(c.extension, c.build());
}

TEST(MediaStructure, WholeFilesAreWhole) {
  for (const WholeCase& c : WholeCases()) {
    SCOPED_TRACE(c.name);
    Checking r = CheckCase(c);
    // Tells a missing fixture apart from a failed check. For made bytes opened keeps its default
    // of true, so the empty name is never reported.
    ASSERT_TRUE(r.opened) << "missing fixture " << Fixture(c.fixture ? c.fixture : "");
    EXPECT_EQ(r.structure.outcome, StructureOutcome::kWhole)
        << r.structure.problem << " at " << r.structure.offset;
    EXPECT_STREQ(r.structure.problem, "");
    // However large the file, a check has to work in pieces of bounded size and may not load it in
    // one read.
    EXPECT_LE(r.largestRead, kMaxRead);
    // What checking each file took, for the benchmark notes.
    std::printf("structure-figures: %-45s %-5s %-4s reads %llu bytes %llu\n", c.name, c.extension,
                c.fixture ? "real" : "made", static_cast<unsigned long long>(r.reads),
                static_cast<unsigned long long>(r.bytes));
  }
}

// Every real file cut at several points, from inside its first header to
// one byte short, is not whole, and says where.
TEST(MediaStructure, CutFilesAreNotWhole) {
  for (const WholeCase& c : WholeCases()) {
    // A position of 0 means the name starts with the folder. Made cases are skipped as well, since
    // they have no fixture to cut.
    if (!c.fixture || std::string(c.fixture).find("goexif/") == 0) continue;  // samples may carry bytes behind the end
    SCOPED_TRACE(c.name);
    std::string bytes = Real(c.fixture);
    // Above 1000 bytes the cut points below rise in order and all stay short of the full length: a
    // size of 1001 gives 0, 5, 20, 333, 500, 900 and 1000.
    ASSERT_GT(bytes.size(), 1000u);
    for (size_t length : {size_t{0}, size_t{5}, size_t{20}, bytes.size() / 3, bytes.size() / 2,
                          bytes.size() * 9 / 10, bytes.size() - 1}) {
      Checking r = CheckBytes(c.extension, bytes.substr(0, length));
      EXPECT_FALSE(r.structure.Whole()) << "cut at " << length;
      EXPECT_STRNE(r.structure.problem, "") << "cut at " << length;
      // The place told must lie inside the bytes that are left or exactly at their end, never in
      // the part that was cut away.
      EXPECT_LE(r.structure.offset, length) << "cut at " << length;
    }
  }
}

// The function in offset receives the bytes that build returned, so a place can be worked out from
// the damaged layout. An empty offset leaves the place unchecked, while outcome and problem are
// always compared, the problem as exact text.
struct DamagedCase {
  const char* name;
  const char* extension;
  std::function<std::string()> build;
  StructureOutcome outcome;
  const char* problem;
  std::function<uint64_t(const std::string&)> offset;  // where it must be told, from the bytes
};

// For damage whose place is known in advance. The number is captured by value, as the returned
// function outlives this call.
std::function<uint64_t(const std::string&)> At(uint64_t offset) {
  return [=](const std::string&) { return offset; };
}

// Searches the damaged bytes for the header when the test runs. Only the pointer is captured, so
// type must outlive the function, as string literals do.
std::function<uint64_t(const std::string&)> AtHeader(const char* type) {
  return [=](const std::string& bytes) { return HeaderOf(bytes, type); };
}

// photo-ii.tif's IFD0 and where its link to the next directory lies.
uint32_t Ifd0(const std::string& tiff) { return ReadLe(tiff, 4, 4); }
// A directory is a two-byte entry count, 12 bytes for each entry, then the link. With IFD0 at 8
// and two entries, the link lies at 8 + 2 + 24 = 34.
size_t Ifd0Link(const std::string& tiff) { return Ifd0(tiff) + 2 + 12 * ReadLe(tiff, Ifd0(tiff), 2); }

std::vector<DamagedCase> DamagedCases() {
  // A top-level box or chunk that claims more than the file holds counts as cut short, since the
  // missing bytes could have been there. Damage that more bytes would not mend, such as a box
  // larger than the one around it, counts as malformed.
  const StructureOutcome cut = StructureOutcome::kCutShort, bad = StructureOutcome::kMalformed;
  MovieRecipe large;
  large.largeMdat = true;
  // BuildTiff: IFD0 at 8 (Make, then the Exif pointer at 22), the Exif IFD
  // at 38 (an exposure entry, then the date entry at 52).
  std::string tiff = BuildTiff(Tiff(false));
  // A JPEG segment's length includes its own two bytes, so 1 is impossible, and the break is told
  // behind the length field, at 6. In the made TIFF, an entry's value field starts 8 bytes into
  // the entry: patching 30 hits the Exif pointer at 22, and patching 60 hits the date at 52. The
  // place expected is that of the entry, not of its value field.
  return {
      {"JPEG with a second start of image", ".jpg",
       [] { return Real("photo.jpg").insert(2, "\xFF\xD8"); }, bad, "JPEG structure breaks", At(4)},
      {"JPEG segment length 1", ".jpg", [] { return Patch(Real("photo.jpg"), 4, std::string("\0\x01", 2)); }, bad,
       "JPEG structure breaks", At(6)},
      {"HEIC: meta longer than the file", ".heic", [] {
         std::string heic = Real("photo.heic");
         return Patch(heic, HeaderOf(heic, "meta"), "\x7F\xFF\xFF\xFF");
       }, cut, "box runs past the end of the file", AtHeader("meta")},
      {"HEIC cut between meta and mdat", ".heic", [] {
         std::string heic = Real("photo.heic");
         // Everything up to mdat stays intact, so no box runs over the end. The fault shows only
         // by following the item locations, which is why iloc is named as the place.
         return heic.substr(0, HeaderOf(heic, "mdat"));
       }, cut, "item data past the end of the file", AtHeader("iloc")},
      {"HEIC: hdlr longer than meta", ".heic", [] {
         std::string heic = Real("photo.heic");
         // The new length is 1 MiB, more than meta holds. A nested box is measured against the box
         // around it, which makes this malformed and not cut short.
         return Patch(heic, HeaderOf(heic, "hdlr"), Be32(0x100000));
       }, bad, "box runs past the box that holds it", AtHeader("hdlr")},
      {"MP4: mvhd smaller than its header", ".mp4", [] {
         std::string mp4 = Real("clip.mp4");
         // Four is less than the eight bytes that size and type take up. Sizes 0 and 1 would not
         // serve here, as they mean "to the end of the file" and "a 64-bit size follows".
         return Patch(mp4, HeaderOf(mp4, "mvhd"), std::string("\0\0\0\x04", 4));
       }, bad, "box smaller than its header", AtHeader("mvhd")},
      {"MP4: mvhd longer than moov, the last box", ".mp4", [] {
         std::string mp4 = Real("clip.mp4");
         // moov is the last box here, so the enclosing box and the file end at the same place. The
         // outcome must still be malformed, because the enclosing box is what counts.
         return Patch(mp4, HeaderOf(mp4, "mvhd"), Be32(0x100000));
       }, bad, "box runs past the box that holds it", AtHeader("mvhd")},
      {"MP4: bytes behind the last box", ".mp4", [] { return Real("clip.mp4") + "abc"; }, cut,
       "box runs past the end of the file", [](const std::string& b) { return b.size() - 3; }},
      {"MP4: a top-level box of no type", ".mp4",
       [] { return Real("clip.mp4") + Be32(8) + std::string("\x01\x02\x03\x04", 4); }, bad, "not a box",
       [](const std::string& b) { return b.size() - 8; }},
      {"movie: 64-bit mdat size past the end", ".mp4", [=] {
         std::string m = BuildMovie(large);
         // In a box with a 64-bit size, that size follows the four-byte length and the four-byte
         // type, hence the 8. The value written is 1 TiB.
         return Patch(m, HeaderOf(m, "mdat") + 8, Be64(uint64_t{1} << 40));
       }, cut, "box runs past the end of the file", AtHeader("mdat")},
      {"CR3: CMT2 longer than Canon's box", ".cr3", [] {
         std::string cr3 = BuildCr3(BuildTiff(Tiff(false)));
         return Patch(cr3, HeaderOf(cr3, "CMT2"), Be32(0x100000));
       }, bad, "box runs past the box that holds it", AtHeader("CMT2")},
      {"PNG: IDAT longer than the file", ".png", [] {
         std::string png = Real("photo.png");
         // 0x10000000 is 256 MiB, a length PNG permits, so the file merely looks too short for it.
         return Patch(png, HeaderOf(png, "IDAT"), Be32(0x10000000));
       }, cut, "PNG chunk runs past the end of the file", AtHeader("IDAT")},
      {"PNG: chunk longer than PNG allows", ".png", [] {
         std::string png = Real("photo.png");
         // PNG limits a chunk to 0x7FFFFFFF bytes. This is one more, so the length is wrong in
         // itself, whatever the size of the file.
         return Patch(png, HeaderOf(png, "IDAT"), Be32(0x80000000));
       }, bad, "PNG chunk longer than PNG allows", AtHeader("IDAT")},
      {"PNG without IEND", ".png", [] {
         std::string png = Real("photo.png");
         // The chunks that remain are whole, so only the absence of IEND gives the cut away, and
         // the place told is the end of the bytes.
         return png.substr(0, HeaderOf(png, "IEND"));
       }, cut, "no IEND chunk", [](const std::string& b) { return b.size(); }},
      {"PNG: chunk type of digits", ".png", [] {
         std::string png = Real("photo.png");
         // The 4 skips the length and reaches the type. As the type is overwritten, the expected
         // place is found by searching for the new text.
         return Patch(png, HeaderOf(png, "IDAT") + 4, "1234");
       }, bad, "PNG chunk type is not four letters", AtHeader("1234")},
      {"PNG without IHDR first", ".png", [] { return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IEND", ""); },
       bad, "first PNG chunk is not IHDR", At(8)},
      {"TIFF: IFD0 past the end", ".tif", [] { return Patch(Real("photo-ii.tif"), 4, Le32(0xFFFFFF00)); }, bad,
       "directory outside the TIFF structure", At(4)},
      {"TIFF: IFD0 links to itself", ".tif", [] {
         std::string t = Real("photo-ii.tif");
         // The link now holds IFD0's own offset. The check must notice that it has been there
         // before and name the link, not the directory it leads to.
         return Patch(t, Ifd0Link(t), Le32(Ifd0(t)));
       }, bad, "directories lead in a circle", [](const std::string& t) { return Ifd0Link(t); }},
      {"TIFF: strips past the end", ".tif", [] {
         std::string t = Real("photo-ii.tif");
         // Takes 1000 bytes out of the middle while the stored strip offsets and sizes stay the
         // same, so the image data appears to reach past the shorter file. The place is left
         // unchecked.
         return t.substr(0, t.size() / 2) + t.substr(t.size() / 2 + 1000);
       }, cut, "image data past the end of the file", nullptr},
      {"TIFF: Exif IFD past the end", ".nef", [=] { return Patch(tiff, 30, Le32(0xFFFFFFF0)); }, bad,
       "directory outside the TIFF structure", At(22)},
      {"TIFF: date value past the end", ".dng", [=] { return Patch(tiff, 60, Le32(0xFFFFFFF0)); }, bad,
       "entry's value past the end of the file", At(52)},
      {"TIFF: date value across the end", ".arw", [=] { return tiff.substr(0, tiff.size() - 5); }, cut,
       "entry's value past the end of the file", At(52)},
      {"TIFF: no byte-order mark", ".tif", [=] { return Patch(tiff, 0, "XX"); }, bad, "no TIFF byte-order mark",
       At(0)},
  };
}

TEST(MediaStructure, DamagedFilesSayWhatAndWhere) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    // The damaged bytes are kept, as both the check and the offset function need the same ones.
    std::string bytes = c.build();
    Checking r = CheckBytes(c.extension, bytes);
    EXPECT_EQ(r.structure.outcome, c.outcome) << r.structure.problem << " at " << r.structure.offset;
    EXPECT_STREQ(r.structure.problem, c.problem);
    if (c.offset) {
      EXPECT_EQ(r.structure.offset, c.offset(bytes));
    }
    EXPECT_LE(r.largestRead, kMaxRead);
  }
}

// The JPEG check reads the file once, in blocks of at most 64 KiB, and
// stops at the end of image; the containers' checks walk headers alone.
TEST(MediaStructure, ReadsTheWholeJpegAndOnlyTheContainersHeaders) {
  Checking jpeg = CheckPath(".jpg", Fixture("photo.jpg"));
  std::string photo = Real("photo.jpg");
  EXPECT_EQ(jpeg.bytes, photo.size());
  // Division rounded up: 150000 bytes would take (150000 + 65535) / 65536 = 3 reads. Together with
  // the byte count above, this rules out small reads and reading any part twice.
  EXPECT_EQ(jpeg.reads, (photo.size() + kMaxRead - 1) / kMaxRead);

  // Three more full blocks follow the end of image. They must not make the JPEG less than whole,
  // and at most one block's worth may be read beyond the photo, because the end can fall inside a
  // block already fetched.
  Checking behind = CheckBytes(".jpg", photo + std::string(3 * kMaxRead, 'x'));
  EXPECT_TRUE(behind.structure.Whole());
  EXPECT_LE(behind.bytes, photo.size() + kMaxRead);

  for (const char* name : {"clip.mp4", "photo.heic"}) {
    SCOPED_TRACE(name);
    // Only the clip's name starts with 'c', so the first letter is enough to choose the extension.
    Checking box = CheckPath(name[0] == 'c' ? ".mp4" : ".heic", Fixture(name));
    EXPECT_TRUE(box.structure.Whole());
    // A fixed limit, whatever the size of the file: media data has to be skipped by its length and
    // not read through.
    EXPECT_LE(box.reads, 8u);
  }
}

TEST(MediaStructure, EmptyFilesAndUnknownKindsAreNotWhole) {
  for (const char* extension : {".jpg", ".heic", ".png", ".tif", ".cr3", ".mp4"}) {
    SCOPED_TRACE(extension);
    Checking r = CheckBytes(extension, "");
    EXPECT_EQ(r.structure.outcome, StructureOutcome::kCutShort);
    EXPECT_EQ(r.structure.offset, 0u);
  }
  // An unlisted extension reaches the check as kNone. More bytes could not help there, so it is
  // malformed and not cut short.
  EXPECT_EQ(CheckBytes(".txt", "text").structure.outcome, StructureOutcome::kMalformed);
}

}  // namespace
