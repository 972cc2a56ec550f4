// The capture-date reader: byte layouts in memory, where what it consumes can
// be counted, and real files for what depends on the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "byte_source.h"
#include "exif_date.h"
#include "exif_date_at.h"
#include "jpeg_fixture.h"
#include "temp_dir.h"

namespace {

using testing_support::BuildJpeg;
using testing_support::DatePointer;
using testing_support::ExifEntry;
using testing_support::ExifIfdPointer;
using testing_support::ExifLayout;
using testing_support::MakePhoto;
using testing_support::ReadFile;
using testing_support::Target;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::ExifDateAt;

// Nineteen characters and a terminator, 20 bytes in all, which is the length the layout test
// compares in m_szDate.
const char kDate[] = "2024:01:02 03:04:05";

// Remembers how much the reader took and the largest single request it made.
class CountingSource : public MemoryByteSource {
 public:
  using MemoryByteSource::MemoryByteSource;
  // The request is noted before the base class serves it, so one that runs past the end of the
  // data still counts at its full size. What was really taken is counted by the base class and
  // read through Consumed().
  size_t Read(void* buffer, size_t size, size_t count) override {
    largestRequest = std::max(largestRequest, size * count);
    return MemoryByteSource::Read(buffer, size, count);
  }
  size_t largestRequest = 0;
};

// One edit to a sound layout and whether the reader should still find a date. The edit is a
// function on ExifLayout, so a case states only what differs from a good photo.
struct LayoutCase {
  // Also becomes part of the test's name once its punctuation is replaced, so two names may not
  // differ in punctuation alone.
  const char* name;
  std::function<void(ExifLayout&)> change;
  bool dated;
};

const LayoutCase kLayoutCases[] = {
    {"sound little-endian photo", [](ExifLayout&) {}, true},
    {"APP1 length FF FF is not looked at", [](ExifLayout& l) { l.app1Length = "\xFF\xFF"; }, true},
    {"APP0 first, EXIF APP1 behind it",
     [](ExifLayout& l) { l.markers = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xE1", 22); },
     false},
    {"other identifier than Exif", [](ExifLayout& l) { l.exifId = std::string("Exif\0\x01", 6); }, false},
    {"MM header reads big-endian", [](ExifLayout& l) { l.tiffHeader = std::string("MM\0\x2A\0\0\0\x08", 8); }, true},
    {"MI header reads little-endian", [](ExifLayout& l) { l.tiffHeader = std::string("MI\x2A\0\x08\0\0\0", 8); }, true},
    {"00 00 header reads little-endian", [](ExifLayout& l) { l.tiffHeader = std::string("\0\0\x2A\0\x08\0\0\0", 8); },
     true},
    {"MM with a little-endian magic", [](ExifLayout& l) { l.tiffHeader = std::string("MM\x2A\0\x08\0\0\0", 8); }, false},
    {"II with a big-endian magic", [](ExifLayout& l) { l.tiffHeader = std::string("II\0\x2A\0\0\0\x08", 8); }, false},
    {"sound IFD0 at 10",
     [](ExifLayout& l) {
       // The gap really moves IFD0 to 10, so the header's pointer is true and the TIFF is well
       // formed. It goes undated because the reader takes IFD0 only at 8, right behind the header.
       l.tiffHeader = std::string("II\x2A\0\x0A\0\0\0", 8);
       l.ifd0Gap = 2;
     },
     false},
    {"empty IFD0", [](ExifLayout& l) { l.ifd0.clear(); }, false},
    {"empty Exif IFD", [](ExifLayout& l) { l.exifIfd.clear(); }, false},
    {"tags searched among other entries",
     [](ExifLayout& l) {
       // 0x6987 is 0x8769 with its bytes swapped, and 0x0390 below is 0x9003 swapped. A reader
       // comparing tags in the wrong byte order would follow their value 99. Here the Exif IFD
       // starts at 8 + 2 + 4 * 12 + 4 = 62 and the date at 62 + 2 + 5 * 12 + 4 = 128, so 99 leads
       // to neither.
       l.ifd0 = {{0x010F, 99}, {0x6987, 99}, ExifIfdPointer(), {0x0132, 99}};
       l.exifIfd = {{0x829A, 99}, {0x0390, 99}, {0x9004, 0, 2, 20, Target::kDate}, DatePointer(), {0xA002, 99}};
     },
     true},
    {"first of two Exif IFD pointers counts",
     [](ExifLayout& l) { l.ifd0 = {ExifIfdPointer(), {0x8769, 0xFFFFFF00}}; }, true},
    {"first of two Exif IFD pointers counts, even when it leads nowhere",
     [](ExifLayout& l) { l.ifd0 = {{0x8769, 0xFFFFFF00}, ExifIfdPointer()}; }, false},
    {"first of two date pointers counts", [](ExifLayout& l) { l.exifIfd = {DatePointer(), {0x9003, 1}}; }, true},
    {"a zero date pointer is missing, the later one unread",
     [](ExifLayout& l) { l.exifIfd = {{0x9003, 0}, DatePointer()}; }, false},
    {"zero Exif IFD pointer", [](ExifLayout& l) { l.ifd0 = {{0x8769, 0}}; }, false},
    {"type and count of both entries ignored",
     [](ExifLayout& l) {
       // Only the tag and the value are sound here. A reader that checked the type, or multiplied
       // by the count of 0xFFFFFFFF, would lose the date.
       l.ifd0 = {{0x8769, 0, 7, 0xFFFFFFFF, Target::kExifIfd}};
       l.exifIfd = {{0x9003, 0, 3, 1, Target::kDate}};
     },
     true},
    {"date tag in IFD0 only",
     [](ExifLayout& l) {
       // Both decoys point at the real date bytes, so a reader that accepted 0x9003 from IFD0, or
       // 0x9004 in place of 0x9003, would report a date and fail the case.
       l.ifd0 = {ExifIfdPointer(), DatePointer()};
       l.exifIfd = {{0x9004, 0, 2, 20, Target::kDate}};
     },
     false},
    {"Exif IFD count in the last half of IFD0's link: a skip of 0 bytes",
     [](ExifLayout& l) { l.ifd0Link = std::string("\0\0", 2); }, true},
    {"skips longer than one pass of the skip buffer",
     [](ExifLayout& l) {
       // 70000 is more than the 64 KiB that a single request may reach in the far-position test
       // below, so the second skip has to take several reads.
       l.exifIfdGap = 5000;
       l.dateGap = 70000;
     },
     true},
    // With one entry each, IFD0's entries end at 22 (the link's second half
    // at 24) and the Exif IFD's at 40.
    {"Exif IFD where IFD0's link half that is read lies", [](ExifLayout& l) { l.ifd0Link.clear(); }, false},
    {"Exif IFD one byte before the end of IFD0's link", [](ExifLayout& l) { l.ifd0 = {{0x8769, 23}}; }, false},
    {"date one byte before the end of the Exif IFD's entries",
     [](ExifLayout& l) { l.exifIfd = {{0x9003, 39}}; }, false},
    {"19 blanks are a date to the reader", [](ExifLayout& l) { l.date = std::string(19, ' '); }, true},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails,
// instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ReadsLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ReadsLayout, DatesOnlyTheSubset) {
  ExifLayout layout;
  // Set before the case's change is applied. Without bytes behind the date, reading too far would
  // go unnoticed, since Consumed() could not exceed the end of the date.
  layout.tail = std::string("\0\xFF\xDB image data \xFF\xD9", 17);
  GetParam().change(layout);
  std::string bytes = BuildJpeg(layout);

  CountingSource source(bytes.data(), bytes.size());
  CExifDate date(source);
  ASSERT_EQ(date.m_bFound, GetParam().dated);
  if (date.m_bFound) {
    // Compares 20 bytes, not a C string, so the terminator in the last place is checked as well.
    // Skipped gaps count as consumed, which is why the sum below holds for the cases with gaps
    // too.
    EXPECT_EQ(std::string(date.m_szDate, 20), layout.date + '\0');
    // Nothing behind the 19 date bytes is taken.
    EXPECT_EQ(source.Consumed(), bytes.size() - layout.tail.size());
  }
}

INSTANTIATE_TEST_SUITE_P(ExifDate, ReadsLayout, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             // GoogleTest allows only letters, digits and underscores here. The
                             // cast matters because isalnum is undefined for a negative char.
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(ExifDate, WorkedExampleTakesExactly75Bytes) {
  std::string bytes = MakePhoto(kDate, "image data");
  CountingSource source(bytes.data(), bytes.size());
  CExifDate date(source);
  ASSERT_TRUE(date.m_bFound);
  EXPECT_STREQ(date.m_szDate, kDate);
  EXPECT_FALSE(date.m_bBigEndian);
  // 12 bytes of markers, length and identifier, 8 of TIFF header, 18 for each of the two one-entry
  // IFDs (count 2, entry 12, link 4) and 19 of date: 12 + 8 + 36 + 19 = 75.
  EXPECT_EQ(source.Consumed(), 75u);
}

TEST(ExifDate, NoDateWhereverTheFileEndsBeforeTheLastDateByte) {
  for (const char* order : {"II", "MM"}) {
    ExifLayout layout;
    if (order[0] == 'M') layout.tiffHeader = std::string("MM\0\x2A\0\0\0\x08", 8);
    std::string whole = BuildJpeg(layout);
    // The date must be the last thing in the file, or a cut shorter than the whole could still
    // leave it complete and the loop's expectation would be wrong.
    ASSERT_EQ(whole.size(), 75u);
    // Runs from the empty file to the whole one, both included. At 74 only the date's last byte is
    // missing, and that already means no date.
    for (size_t length = 0; length <= whole.size(); ++length) {
      std::string cut = whole.substr(0, length);
      MemoryByteSource source(cut.data(), cut.size());
      EXPECT_EQ(CExifDate(source).m_bFound, length == whole.size()) << order << ", cut to " << length;
    }
  }
}

TEST(ExifDate, PositionNear4GiBEndsWhereTheFileEnds) {
  // Sixteen below 2^32. Positions count from the TIFF header, 12 bytes into the file, so adding 12
  // to the 0xFFFFFFFF used below would wrap to 11 in 32 bits and land back inside the photo.
  const uint32_t kFar = 0xFFFFFFF0;
  const std::function<void(ExifLayout&)> changes[] = {
      [&](ExifLayout& l) { l.ifd0 = {{0x8769, kFar}}; },
      [&](ExifLayout& l) { l.exifIfd = {{0x9003, kFar}}; },
      [&](ExifLayout& l) { l.exifIfd = {{0x9003, 0xFFFFFFFF}}; },
  };
  for (const auto& change : changes) {
    ExifLayout layout;
    change(layout);
    std::string bytes = BuildJpeg(layout);
    CountingSource source(bytes.data(), bytes.size());
    EXPECT_FALSE(CExifDate(source).m_bFound);
    // The skip has to run into the end of the data. Stopping earlier would mean the position had
    // wrapped or been refused unread.
    EXPECT_EQ(source.Consumed(), bytes.size());
    // Skipping never asks for a block anywhere near the distance skipped.
    EXPECT_LE(source.largestRequest, 64u * 1024);
  }
}

TEST(ExifDateFile, OpensOnlyTheFourExtensions) {
  const struct {
    const char* name;
    bool dated;
  } cases[] = {
      {"x.jpg", true},    {"x.jpeg", true},  {"x.JPG", true},      {"x.JPEG", true},
      {"x.Jpg", false},   {"x.jpG", false},  {"x.JPeg", false},    {"x.jpe", false},
      {"x.jfif", false},  {"x.jpg.bak", false}, {"xjpg", false},
      {"a.jpg/photo", false},  // the only period is in a folder's name
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::string path = dir / c.name;
    // Every name gets the same datable photo, so only the name can decide the result. Writing just
    // before asking also keeps this true where x.jpg and x.JPG are one file.
    ASSERT_TRUE(WriteFile(path, MakePhoto(kDate)));
    const CExifDate date = ExifDateAt(path.c_str());
    EXPECT_EQ(date.m_bFound, c.dated) << c.name;
    if (c.dated) {
      EXPECT_STREQ(date.m_szDate, kDate) << c.name;
    }
  }
  EXPECT_FALSE(ExifDateAt((dir / "missing.jpg").c_str()).m_bFound);
}

TEST(ExifDateFile, ReadsAFileAsItReadsMemory) {
  ExifLayout bigEndian;
  bigEndian.tiffHeader = std::string("MM\0\x2A\0\0\0\x08", 8);
  ExifLayout gaps;
  gaps.exifIfdGap = 10000;
  gaps.dateGap = 3;
  ExifLayout cut;
  // One byte short of the 75 of the default layout, so the file ends within the date.
  cut.length = 74;
  ExifLayout far;
  far.exifIfd = {{0x9003, 0xFFFFFFF0}};

  TempDir dir;
  std::string path = dir / "photo.jpg";
  // One path serves all the layouts, so a 10078-byte photo is followed by one of 74 bytes.
  // WriteFile must replace the old contents, or leftovers would complete the cut date.
  for (const ExifLayout& layout : {ExifLayout(), bigEndian, gaps, cut, far}) {
    std::string bytes = BuildJpeg(layout);
    ASSERT_TRUE(WriteFile(path, bytes));
    MemoryByteSource source(bytes.data(), bytes.size());
    // The result from memory is the yardstick: this test asks only that the two sources agree,
    // while the layout tests settle which answer is right.
    CExifDate fromMemory(source);
    const CExifDate fromFile = ExifDateAt(path.c_str());
    EXPECT_EQ(fromFile.m_bFound, fromMemory.m_bFound) << bytes.size() << " bytes";
    if (fromFile.m_bFound) {
      EXPECT_STREQ(fromFile.m_szDate, fromMemory.m_szDate);
    }

    std::string after;
    ASSERT_TRUE(ReadFile(path, &after));
    EXPECT_EQ(after, bytes) << "the file is only read";
  }
}

}  // namespace
