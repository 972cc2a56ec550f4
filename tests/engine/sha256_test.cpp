// The seam's SHA-256 against the examples of FIPS 180-2 (and the empty
// message), fed whole and in pieces that cross the 64-byte blocks at
// every offset, one hasher reused from stream to stream, and a file's sum
// read in blocks.
#include <gtest/gtest.h>

#include <string>

#include "file_sum.h"
#include "sha256.h"
#include "sum_manifest.h"
#include "temp_dir.h"

namespace {

struct Vector {
  const char* what;
  std::string message;
  const char* hex;
};

const Vector kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896 bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

// The message's digest, added piece bytes at a time.
std::string HashInPieces(os::Sha256& hasher, const std::string& message, size_t piece) {
  for (size_t at = 0; at < message.size(); at += piece) {
    const size_t n = message.size() - at < piece ? message.size() - at : piece;
    EXPECT_TRUE(hasher.Add(message.data() + at, n));
  }
  os::Sha256Digest digest;
  os::Error error;
  EXPECT_TRUE(hasher.Finish(&digest, &error)) << error.Message();
  return Sha256Hex(digest);
}

}  // namespace

TEST(Sha256, GivesTheStandardsExamplesWholeAndInPieces) {
  for (const Vector& v : kVectors) {
    for (size_t piece : {size_t(1000000), size_t(1), size_t(63), size_t(64), size_t(65), size_t(997)}) {
      if (piece == 1 && v.message.size() > 1000) continue;  // a million calls add nothing
      os::Sha256 hasher;
      EXPECT_EQ(HashInPieces(hasher, v.message, piece), v.hex) << v.what << ", pieces of " << piece;
    }
  }
}

TEST(Sha256, StartsAgainAfterEachFinish) {
  os::Sha256 hasher;
  for (int round = 0; round < 2; ++round) {
    for (const Vector& v : kVectors) EXPECT_EQ(HashInPieces(hasher, v.message, 4096), v.hex) << v.what;
  }
  // Nothing added since the last Finish: the empty message.
  os::Sha256Digest digest;
  ASSERT_TRUE(hasher.Finish(&digest));
  EXPECT_EQ(Sha256Hex(digest), kVectors[0].hex);
}

TEST(SumOfFile, ReadsEveryBlockOfAFile) {
  testing_support::TempDir dir;
  // Two and a half of the 1 MiB blocks it reads.
  const std::string bytes = std::string(1000000, 'a') + std::string(1621440, 'b');
  ASSERT_TRUE(testing_support::WriteFile(dir / "a.jpg", std::string(1000000, 'a')));
  ASSERT_TRUE(testing_support::WriteFile(dir / "ab.jpg", bytes));
  std::string hex;
  os::Error error;
  ASSERT_TRUE(SumOfFile((dir / "a.jpg").c_str(), &hex, &error)) << error.Message();
  EXPECT_EQ(hex, kVectors[4].hex);
  ASSERT_TRUE(SumOfFile((dir / "ab.jpg").c_str(), &hex, &error)) << error.Message();
  os::Sha256 hasher;
  EXPECT_EQ(hex, HashInPieces(hasher, bytes, bytes.size()));
  EXPECT_FALSE(SumOfFile((dir / "none.jpg").c_str(), &hex, &error));
  EXPECT_FALSE(error.ok());
}
