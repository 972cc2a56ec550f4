// Reading and writing a manifest's text: only whole sum lines are taken,
// anything else is kept apart as it was, and what is written reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sum_manifest.h"

namespace {

// Sorting by digest would put kB first, as it starts with 2 and kA with b, so the tests below can
// tell name order from digest order.
const std::string kA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kB = "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";

}  // namespace

TEST(ParseManifest, TakesWholeSumLinesOnly) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<SumLine> sums;
    // Refused lines are kept without their line break but otherwise byte for byte, escapes
    // included.
    std::vector<std::string> foreign;
    bool torn;
  };
  // A last line without its line break is torn and goes to neither list. In the first torn case
  // the digest is whole and b.j would pass for a name, so only the missing break shows that b.jpg
  // was cut. Accepted digests come out in lower case, and escapes are undone only after a leading
  // backslash.
  const Case kCases[] = {
      {"two lines", kA + "  a.jpg\n" + kB + "  b.jpg\n", {{"a.jpg", kA}, {"b.jpg", kB}}, {}, false},
      {"a last line cut short", kA + "  a.jpg\n" + kB + "  b.j", {{"a.jpg", kA}}, {}, true},
      {"cut short in its digest", kA + "  a.jpg\n" + kB.substr(0, 20), {{"a.jpg", kA}}, {}, true},
      {"binary mark and a Windows line break", kA + " *a.jpg\r\n", {{"a.jpg", kA}}, {}, false},
      {"capital digits", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD  a.jpg\n",
       {{"a.jpg", kA}}, {}, false},
      {"a name with a space and a backslash", "\\" + kA + "  my \\\\file.jpg\n", {{"my \\file.jpg", kA}}, {}, false},
      {"a name with a line break", "\\" + kA + "  two\\nlines\n", {{"two\nlines", kA}}, {}, false},
      {"blank lines", "\n\n" + kA + "  a.jpg\n\n", {{"a.jpg", kA}}, {}, false},
      {"a digest one short", kA.substr(1) + "  a.jpg\n", {}, {kA.substr(1) + "  a.jpg"}, false},
      {"one space", kA + " a.jpg\n", {}, {kA + " a.jpg"}, false},
      {"no name", kA + "  \n", {}, {kA + "  "}, false},
      {"not hex", std::string(64, 'g') + "  a.jpg\n", {}, {std::string(64, 'g') + "  a.jpg"}, false},
      {"a bad escape", "\\" + kA + "  a\\q.jpg\n", {}, {"\\" + kA + "  a\\q.jpg"}, false},
      {"a note among sums", kA + "  a.jpg\nchecked 2024\n" + kB + "  b.jpg\n",
       {{"a.jpg", kA}, {"b.jpg", kB}}, {"checked 2024"}, false},
  };
  for (const Case& c : kCases) {
    const ManifestText parsed = ParseManifest(c.text);
    EXPECT_EQ(parsed.sums, c.sums) << c.what;
    EXPECT_EQ(parsed.foreign, c.foreign) << c.what;
    EXPECT_EQ(parsed.tornTail, c.torn) << c.what;
  }
}

TEST(FormatManifest, WritesWhatReadsBackAndSortsByName) {
  ManifestText manifest;
  // The middle name holds a real backslash and a real line break. It sorts after a.jpg because a
  // dot comes before a backslash in byte order.
  manifest.sums = {{"b.jpg", kB}, {"a\\b\nc.jpg", kA}, {"a.jpg", kA}};
  manifest.foreign = {"checked 2024"};
  const std::string text = FormatManifest(manifest);
  // Foreign lines follow the sums, whatever their text.
  EXPECT_EQ(text, kA + "  a.jpg\n\\" + kA + "  a\\\\b\\nc.jpg\n" + kB + "  b.jpg\nchecked 2024\n");
  const ManifestText back = ParseManifest(text);
  // Only the count is compared, since the sums come back in name order and not in the order given
  // above; formatting them again checks their contents.
  EXPECT_EQ(back.sums.size(), 3u);
  EXPECT_EQ(FormatManifest(back), text);
  EXPECT_FALSE(back.tornTail);
}

TEST(MergeSums, KeepsTheFirstSumOfANameAndNoForeignLines) {
  ManifestText into = ParseManifest(kA + "  a.jpg\nmine\n");
  const ManifestText from = ParseManifest(kB + "  a.jpg\n" + kB + "  b.jpg\nhalf a line\n");
  // The result counts names added: a.jpg is already there and keeps kA although the other side
  // says kB, so only b.jpg counts.
  EXPECT_EQ(MergeSums(from, &into), 1u);
  EXPECT_EQ(into.sums, (std::vector<SumLine>{{"a.jpg", kA}, {"b.jpg", kB}}));
  EXPECT_EQ(into.foreign, std::vector<std::string>{"mine"});
  // Merging the same sums again adds nothing, so a repeated merge does no harm.
  EXPECT_EQ(MergeSums(from, &into), 0u);
}
