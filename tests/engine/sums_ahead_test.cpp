// The sums taken ahead on a few threads: each name gets its own file's sum,
// whether the check asks for every name in order, passes over some, asks
// out of order, or asks for a file that is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_sum.h"
#include "sums_ahead.h"
#include "temp_dir.h"

namespace {

using testing_support::JoinPath;
using testing_support::TempDir;

TEST(SumsAhead, EveryNameGetsItsOwnFilesSumHoweverItIsAsked) {
  TempDir dir;
  const std::string folder = dir / "day";
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) {
    names.push_back("f" + std::to_string(10 + i));
    ASSERT_TRUE(testing_support::WriteFile(JoinPath(folder, names.back()), std::string(1000 + 4096 * i, char('a' + i))));
  }
  names.push_back("gone");
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
      {0, 5, 6, 20, 23, 24},  // passing over most
      {3, 1, 0, 2, 22, 21},   // out of order
  };
  for (unsigned threads : {1u, 4u}) {
    SumsAhead ahead(threads);
    for (const std::vector<int>& order : orders) {
      ahead.Start(folder, names);
      for (int i : order) {
        std::string hex, expected;
        os::Error error;
        const bool gone = names[i] == "gone";
        EXPECT_EQ(ahead.Sum(folder, names[i], &hex, &error), !gone) << names[i];
        if (gone) {
          EXPECT_FALSE(error.ok());
          continue;
        }
        ASSERT_TRUE(SumOfFile(JoinPath(folder, names[i]).c_str(), &expected));
        EXPECT_EQ(hex, expected) << names[i] << " with " << threads << " threads";
      }
    }
    ahead.Stop();
  }
}

}  // namespace
