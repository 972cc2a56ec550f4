// A JPEG cut short, told by one read at its end.
#include <gtest/gtest.h>

#include <string>

#include "jpeg_fixture.h"
#include "jpeg_tail.h"
#include "media_source.h"

namespace {

// Checks the cost along with the answer: each case must be settled in at most one read. That check
// is non-fatal, so the answer still goes back to be compared.
bool CutShort(const std::string& bytes) {
  media::MemoryMediaSource source(bytes.data(), bytes.size());
  const bool cut = media::JpegCutShort(source);
  EXPECT_LE(source.Reads(), 1u);
  return cut;
}

TEST(JpegTail, AJpegEndsWithItsEndOfImageOrIsCutShort) {
  const std::string scan(100000, 'x');  // more than one block: the read takes the last
  const std::string whole = testing_support::MakePhoto("2024:01:02 03:04:05", scan);
  // Asserted, since the cuts below count on these being the last two bytes: dropping one leaves a
  // lone 0xFF, half a marker, and dropping 1000 takes the marker and 998 bytes of the scan.
  ASSERT_EQ(whole.substr(whole.size() - 2), "\xFF\xD9");
  struct Case {
    const char* what;
    std::string bytes;
    bool cutShort;
  } const kCases[] = {
      {"whole", whole, false},
      {"padded with zeros behind its end", whole + std::string(3000, '\0'), false},
      {"a phone's trailer behind its end", whole + "SEFH" + std::string(500, 'm') + "SEFT", false},
      {"cut inside its image data", whole.substr(0, whole.size() - 1000), true},
      {"cut inside its end-of-image marker", whole.substr(0, whole.size() - 1), true},
      {"cut within the first block", whole.substr(0, 5000), true},
      {"its start of image alone", std::string("\xFF\xD8", 2), true},
      {"empty", "", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CutShort(c.bytes), c.cutShort);
  }
}

}  // namespace
