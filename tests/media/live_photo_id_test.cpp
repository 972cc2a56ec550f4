// Live Photo content identifiers: the movie's QuickTime key and the still's
// Apple maker note, in files made by ffmpeg, ExifTool and heif-enc and in
// hand-built layouts, and every damaged one giving none.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "live_photo_id.h"
#include "media_fixture.h"
#include "media_reading.h"
#include "media_source.h"

namespace {

using media::MediaKind;
using media_testing::Fixture;
using testing_support::Be16;
using testing_support::Be32;
using testing_support::Box;
using testing_support::FullBox;

// The fixtures live-still.jpg, live-still.heic and live-id.mov must hold exactly this text; one
// remade with another identifier fails the first test.
const std::string kId = "5E1F0E0A-1234-4C4D-9E9F-0123456789AB";
// Differs from kId so that the table shows the identifier comes from the file itself.
const std::string kOtherId = "7C3A1B2D-0000-4000-8000-00000000000F";

std::optional<std::string> FromBytes(MediaKind kind, const std::string& bytes) {
  media::MemoryMediaSource source(bytes.data(), bytes.size());
  return media::ReadContentIdentifier(kind, source);
}

// A missing fixture gives nullopt, which is also the right answer for the files without an
// identifier; the expectation on the open file is what makes the test fail then. The file is
// declared before the source and so is closed after the source is gone.
std::optional<std::string> FromFixture(MediaKind kind, const std::string& name) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(Fixture(name).c_str(), "rb"), std::fclose);
  EXPECT_TRUE(file) << "missing fixture " << Fixture(name);
  if (!file) return std::nullopt;
  media::FileMediaSource source(file.get());
  return media::ReadContentIdentifier(kind, source);
}

TEST(LivePhotoId, RealHalvesCarryTheirIdentifier) {
  struct Case {
    const char* file;
    MediaKind kind;
    std::optional<std::string> id;
  } const kCases[] = {
      {"live-still.jpg", MediaKind::kJpeg, kId},
      {"live-still.heic", MediaKind::kHeif, kId},
      {"live-id.mov", MediaKind::kVideo, kId},
      {"live-other-id.mov", MediaKind::kVideo, kOtherId},
      // Apple's creation date alone, no identifier.
      {"live.mov", MediaKind::kVideo, std::nullopt},
      {"clip.mov", MediaKind::kVideo, std::nullopt},
      {"clip.mp4", MediaKind::kVideo, std::nullopt},
      {"photo.jpg", MediaKind::kJpeg, std::nullopt},
      {"photo.heic", MediaKind::kHeif, std::nullopt},
      // A kind that has none.
      {"photo.png", MediaKind::kPng, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(FromFixture(c.kind, c.file), c.id);
  }
}

// A movie whose meta box (QuickTime's, or ISO's with version and flags)
// holds the identifier under a second key, in moov or in moov/udta.
std::string Movie(const std::string& id, bool inUdta, bool isoMeta, const std::string& key = "") {
  // A key's size counts its own 8 bytes of size and namespace: "com.apple.quicktime.make" has 24
  // characters and is stored with size 32.
  auto name = [](const std::string& text) { return Be32(static_cast<uint32_t>(text.size() + 8)) + "mdta" + text; };
  // In ilst an item's box type is no four letters but the number of its key, counted from 1.
  // Inside, the data box starts with type 1, UTF-8 text, and a locale of 0.
  auto value = [](uint32_t index, const std::string& text) {
    return Box(Be32(index), Box("data", Be32(1) + Be32(0) + text));
  };
  // The make comes first so that a reader taking the first value, without matching its number to
  // the key, would answer "Apple".
  std::string children = FullBox("hdlr", 0, Be32(0) + "mdta" + std::string(13, '\0')) +
                         FullBox("keys", 0, Be32(2) + name("com.apple.quicktime.make") +
                                                name(key.empty() ? "com.apple.quicktime.content.identifier" : key)) +
                         Box("ilst", value(1, "Apple") + value(2, id));
  // The ISO form has four bytes of version and flags before hdlr, the QuickTime form none, so the
  // children start at 12 or at 8 bytes into the box.
  std::string meta = isoMeta ? FullBox("meta", 0, children) : Box("meta", children);
  std::string moov = FullBox("mvhd", 0, std::string(96, '\0')) + (inUdta ? Box("udta", meta) : meta);
  return Box("ftyp", std::string("qt  ") + Be32(0) + "qt  ") + Box("mdat", "frames") + Box("moov", moov);
}

// The other key is the real one less its last letter, so matching a prefix is not enough. The cut
// takes 10 bytes off the identifier, which ends the file, and leaves moov's size pointing past the
// end.
TEST(LivePhotoId, TheMovieKeyIsFoundInMoovOrUdta) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> id;
  } const kCases[] = {
      {"moov/meta", Movie(kId, false, false), kId},
      {"moov/meta with version and flags", Movie(kId, false, true), kId},
      {"moov/udta/meta", Movie(kId, true, false), kId},
      {"another key", Movie(kId, false, false, "com.apple.quicktime.content.identifie"), std::nullopt},
      {"an empty value", Movie("", false, false), std::nullopt},
      {"a value too long to be one", Movie(std::string(300, 'A'), false, false), std::nullopt},
      {"cut inside moov", Movie(kId, false, false).substr(0, Movie(kId, false, false).size() - 10), std::nullopt},
      {"no moov", Box("ftyp", "qt  ") + Box("mdat", "x"), std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FromBytes(MediaKind::kVideo, c.bytes), c.id);
  }
}

// Numbers of the still's TIFF structure, little-endian.
std::string Le16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16)); }

// The defaults make a valid note; each damaged case changes one field, so a failure points to one
// rule.
struct AppleNote {
  std::string signature = std::string("Apple iOS\0", 10);
  std::string order = "MM";
  std::string id = kId;
  uint32_t count = 0;         // the entry's count; 0: the text's length with its zero
  uint32_t offsetShift = 0;   // added to the text's offset
  // Only the number written: two entries follow whatever it says, so 2000 claims a directory of
  // 24000 bytes that is not there.
  uint16_t entries = 2;
};

// Apple's maker note: its header, a directory of a version entry and tag
// 0x0011, then the text, at offsets from the note's start.
std::string BuildAppleNote(const AppleNote& note) {
  // Any order but "MM" gets little-endian numbers, "XX" included, so that case differs from the
  // little-endian one in its mark alone.
  const bool big = note.order == "MM";
  auto u16 = [&](uint16_t v) { return big ? Be16(v) : Le16(v); };
  auto u32 = [&](uint32_t v) { return big ? Be32(v) : Le32(v); };
  const std::string text = note.id + '\0';
  const uint32_t count = note.count ? note.count : static_cast<uint32_t>(text.size());
  // Header 14, entry count 2, two entries of 12 and the next directory's offset of 4: the text
  // starts at 44 unless shifted.
  const uint32_t textAt = 14 + 2 + 2 * 12 + 4 + note.offsetShift;
  // TIFF keeps a value of up to four bytes in the entry in place of an offset: "abc" with its zero
  // is exactly 4. The padding relies on the text being that short whenever the count is.
  std::string value = count <= 4 ? text + std::string(4 - text.size(), '\0') : u32(textAt);
  return note.signature + std::string("\0\x01", 2) + note.order + u16(note.entries) + u16(0x0001) + u16(9) + u32(1) +
         u32(14) + u16(0x0011) + u16(2) + u32(count) + value + u32(0) + (count <= 4 ? "" : text);
}

// A TIFF structure: IFD0 leading to the Exif IFD, whose MakerNote is note.
std::string StillTiff(const std::string& note, uint16_t noteTag = 0x927C) {
  // The Exif IFD lies at 26 and the note at 44. The note's text, at 44 from the note's start, is
  // thus at 88 in the TIFF; an offset taken from the TIFF's start would hit the note's signature
  // instead.
  const uint32_t exifIfd = 8 + 2 + 12 + 4;
  const uint32_t noteAt = exifIfd + 2 + 12 + 4;
  // This structure is little-endian while the default note is big-endian, so the note has to be
  // read in its own byte order.
  return std::string("II\x2A\0", 4) + Le32(8) + Le16(1) + Le16(0x8769) + Le16(4) + Le32(1) + Le32(exifIfd) + Le32(0) +
         Le16(1) + Le16(noteTag) + Le16(7) + Le32(static_cast<uint32_t>(note.size())) + Le32(noteAt) + Le32(0) + note;
}

TEST(LivePhotoId, TheStillsMakerNoteIsReadAtOffsetsFromItsOwnStart) {
  AppleNote littleEndian;
  littleEndian.order = "II";
  AppleNote shortId;
  shortId.id = "abc";
  AppleNote notApple;
  // Ten bytes like Apple's signature, so everything behind it stays in place and only the maker's
  // name can turn the note away.
  notApple.signature = std::string("Nikon\0\x02\x10\0\0", 10);
  AppleNote pastTheNote;
  // Moves the text's offset to 64, still inside the note of 81 bytes, but its 37 bytes would end
  // at 101.
  pastTheNote.offsetShift = 20;
  AppleNote tooLong;
  tooLong.count = 4000;
  AppleNote manyEntries;
  manyEntries.entries = 2000;
  AppleNote badOrder;
  badOrder.order = "XX";
  struct Case {
    const char* what;
    std::string tiff;
    std::optional<std::string> id;
  } const kCases[] = {
      {"big-endian, as phones write it", StillTiff(BuildAppleNote(AppleNote())), kId},
      {"little-endian", StillTiff(BuildAppleNote(littleEndian)), kId},
      {"a text held in the entry itself", StillTiff(BuildAppleNote(shortId)), std::string("abc")},
      {"another maker's note", StillTiff(BuildAppleNote(notApple)), std::nullopt},
      {"no maker note", StillTiff(BuildAppleNote(AppleNote()), 0x9286), std::nullopt},
      {"a text past the note's end", StillTiff(BuildAppleNote(pastTheNote)), std::nullopt},
      {"a count too large", StillTiff(BuildAppleNote(tooLong)), std::nullopt},
      {"more entries than the note holds", StillTiff(BuildAppleNote(manyEntries)), std::nullopt},
      {"no byte order", StillTiff(BuildAppleNote(badOrder)), std::nullopt},
      {"the note cut short", StillTiff(BuildAppleNote(AppleNote()).substr(0, 30)), std::nullopt},
  };
  // Each structure goes through a JPEG and through a HEIF with its Exif item in mdat, then in
  // idat; all three must agree. The note cut to 30 bytes ends two bytes into its second entry.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FromBytes(MediaKind::kJpeg, testing_support::BuildJpegFile({}, c.tiff)), c.id);
    EXPECT_EQ(FromBytes(MediaKind::kHeif, testing_support::BuildHeif(c.tiff, false)), c.id);
    EXPECT_EQ(FromBytes(MediaKind::kHeif, testing_support::BuildHeif(c.tiff, true)), c.id);
  }
  // A still's identifier is never looked for as a movie's, nor the reverse.
  EXPECT_EQ(FromBytes(MediaKind::kVideo, testing_support::BuildJpegFile({}, StillTiff(BuildAppleNote({})))),
            std::nullopt);
  // The movie does hold a valid identifier, so only the kind passed in can make the answer none.
  EXPECT_EQ(FromBytes(MediaKind::kJpeg, Movie(kId, false, false)), std::nullopt);
}

}  // namespace
