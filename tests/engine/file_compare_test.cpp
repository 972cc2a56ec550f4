// Comparing two files byte for byte, as the filing does to tell a photo the
// archive already holds: equal only for the same size and the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "file_compare.h"
#include "file_sum.h"
#include "os.h"
#include "sha256.h"
#include "sum_manifest.h"
#include "temp_dir.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

TEST(CompareFiles, EqualOnlyForTheSameSizeAndBytes) {
  TempDir dir;
  const std::string block(2 * 1024 * 1024 + 200 * 1024, 'x');  // more than two blocks of the comparison
  std::string lastByteDiffers = block;
  lastByteDiffers.back() = 'y';
  // Bytes are compared a word at a time with a shorter tail: a difference
  // inside a word, and one in the tail of a size that is no whole word.
  std::string byteInAWordDiffers = block;
  byteInAWordDiffers[17] = 'y';
  const std::string oddSize = block + "1234567";
  std::string tailDiffers = oddSize;
  tailDiffers.back() = 'y';
  struct Case {
    const char* what;
    std::string first;
    std::string second;
    int expected;
  };
  const Case cases[] = {
      {"two empty files", "", "", 0},
      {"the same bytes", block, block, 0},
      {"the last byte differs", block, lastByteDiffers, 1},
      {"a byte inside a word differs", block, byteInAWordDiffers, 1},
      {"the same bytes, a size that is no whole word", oddSize, oddSize, 0},
      {"the last byte of the tail differs", oddSize, tailDiffers, 1},
      {"sizes differ", block, block + "z", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFile(dir / "first", c.first));
    ASSERT_TRUE(WriteFile(dir / "second", c.second));
    EXPECT_EQ(CompareFiles((dir / "first").c_str(), (dir / "second").c_str()), c.expected);
  }
  EXPECT_EQ(CompareFiles((dir / "first").c_str(), (dir / "missing").c_str()), 1);
  EXPECT_EQ(CompareFiles((dir / "missing").c_str(), (dir / "first").c_str()), 1);
}

// A file found equal is summed from the bytes compared, block after block:
// the sum is that of the whole file, read by itself.
TEST(CompareFiles, SumsTheSecondFileAsItCompares) {
  TempDir dir;
  std::string bytes;
  for (size_t i = 0; bytes.size() < 3 * 1024 * 1024 + 5; ++i) bytes += std::to_string(i * 7919);
  ASSERT_TRUE(WriteFile(dir / "first", bytes));
  ASSERT_TRUE(WriteFile(dir / "second", bytes));
  os::SourceFile first;
  ASSERT_TRUE(first.OpenToCompare((dir / "first").c_str()));
  os::Sha256 hasher;
  ASSERT_EQ(CompareFiles(first, (dir / "second").c_str(), &hasher), 0);
  os::Sha256Digest digest;
  ASSERT_TRUE(hasher.Finish(&digest));
  std::string whole;
  ASSERT_TRUE(SumOfFile((dir / "second").c_str(), &whole));
  EXPECT_EQ(Sha256Hex(digest), whole);
}

// Sizes are compared whole: a file of 4 GiB + 1 byte is not a 1-byte file.
TEST(CompareFiles, SizesBeyondFourGibibytesCount) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "small", "x"));
  ASSERT_TRUE(WriteFile(dir / "huge", "x"));
  std::error_code ec;
  std::filesystem::resize_file(dir / "huge", (uint64_t{1} << 32) + 1, ec);  // sparse
  if (ec) GTEST_SKIP() << "no room for a sparse 4 GiB file: " << ec.message();
  EXPECT_EQ(CompareFiles((dir / "small").c_str(), (dir / "huge").c_str()), 1);
}

}  // namespace
