// Copies' sums taken on the hashing threads, against the hash of the same
// bytes taken in one piece: copies of every size around a block's, many at
// once with their blocks taken in turn, and sums let go of unfinished.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hashing_threads.h"
#include "sha256.h"
#include "sum_manifest.h"

namespace {

std::string HexOf(const std::string& bytes) {
  os::Sha256 hasher;
  os::Sha256Digest digest;
  EXPECT_TRUE(hasher.Add(bytes.data(), bytes.size()));
  EXPECT_TRUE(hasher.Finish(&digest));
  return Sha256Hex(digest);
}

std::string BytesOf(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7919) >> 3);
  return bytes;
}

// Hands the next block of bytes (from *at) to sum, as a copy does.
void TakeNext(CopySum& sum, const std::string& bytes, size_t* at) {
  char* block = sum.Block();
  ASSERT_NE(block, nullptr);
  const size_t size = std::min(os::CopySink::kBlockSize, bytes.size() - *at);
  bytes.copy(block, size, *at);
  sum.Take(block, size);
  *at += size;
}

}  // namespace

TEST(HashingThreads, CopiesOfEverySizeGetTheSumOfTheirBytes) {
  constexpr size_t kBlock = os::CopySink::kBlockSize;
  const size_t sizes[] = {0, 1, 35 * 1024, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 17};
  HashingThreads threads;
  for (size_t size : sizes) {
    const std::string bytes = BytesOf(size, static_cast<unsigned>(size));
    std::unique_ptr<CopySum> sum = threads.Start();
    ASSERT_TRUE(sum);
    for (size_t at = 0; at < bytes.size();) TakeNext(*sum, bytes, &at);
    std::string hex;
    os::Error error;
    ASSERT_TRUE(sum->Hex(&hex, &error)) << error.Message();
    EXPECT_EQ(hex, HexOf(bytes)) << size << " bytes";
  }
}

// More copies at once than there are blocks, their blocks taken in turn,
// some let go of part-way (a copy that failed): every other sum is right,
// and nothing waits for good.
TEST(HashingThreads, ManyCopiesAtOnceAndSomeAbandoned) {
  constexpr size_t kCopies = 40;
  HashingThreads threads;
  std::vector<std::string> bytes;
  std::vector<std::unique_ptr<CopySum>> sums;
  std::vector<size_t> at(kCopies, 0);
  for (size_t i = 0; i < kCopies; ++i) {
    bytes.push_back(BytesOf((i % 5) * os::CopySink::kBlockSize / 2 + i * 101, static_cast<unsigned>(i)));
    sums.push_back(threads.Start());
    ASSERT_TRUE(sums.back());
  }
  for (bool more = true; more;) {
    more = false;
    for (size_t i = 0; i < kCopies; ++i) {
      if (at[i] >= bytes[i].size()) continue;
      TakeNext(*sums[i], bytes[i], &at[i]);
      if (i % 7 == 3) {
        sums[i].reset();
        at[i] = bytes[i].size();
      }
      more = true;
    }
  }
  for (size_t i = 0; i < kCopies; ++i) {
    if (!sums[i]) continue;
    std::string hex;
    ASSERT_TRUE(sums[i]->Hex(&hex, nullptr));
    EXPECT_EQ(hex, HexOf(bytes[i])) << "copy " << i;
  }
}
