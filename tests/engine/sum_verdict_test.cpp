// How a check judges a filed file from its sum and its structure, and
// what a day folder's files say against their sums.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "day_folder_sum_check.h"
#include "file_sum.h"
#include "sum_store.h"
#include "sum_verdict.h"
#include "temp_dir.h"

using testing_support::TempDir;
using testing_support::WriteFile;

TEST(JudgeFiledFile, SortsEveryCase) {
  struct Case {
    SumMatch match;
    StructureCheck structure;
    bool sidecar;
    SumVerdict verdict;
    bool problem;
  };
  const Case kCases[] = {
      {SumMatch::kMatches, StructureCheck::kSound, false, SumVerdict::kSound, false},
      {SumMatch::kMatches, StructureCheck::kSound, true, SumVerdict::kSound, false},
      // Cut short at its source and filed so: the archive holds what it was given.
      {SumMatch::kMatches, StructureCheck::kFault, false, SumVerdict::kFaultAsFiled, false},
      // A changed byte is damage, whether or not it broke the structure.
      {SumMatch::kDiffers, StructureCheck::kSound, false, SumVerdict::kDamaged, true},
      {SumMatch::kDiffers, StructureCheck::kFault, false, SumVerdict::kDamaged, true},
      // Sidecars are written to by the tools that edit the photos.
      {SumMatch::kDiffers, StructureCheck::kSound, true, SumVerdict::kEditedSinceFiled, false},
      {SumMatch::kNoSum, StructureCheck::kSound, false, SumVerdict::kUnsealed, false},
      {SumMatch::kNoSum, StructureCheck::kSound, true, SumVerdict::kUnsealed, false},
      // Without a sum a fault can't be told from damage: it stays a problem.
      {SumMatch::kNoSum, StructureCheck::kFault, false, SumVerdict::kFaultUnsealed, true},
      {SumMatch::kNoFile, StructureCheck::kSound, false, SumVerdict::kMissing, true},
      {SumMatch::kNoFile, StructureCheck::kSound, true, SumVerdict::kMissing, true},
      {SumMatch::kUnreadable, StructureCheck::kSound, false, SumVerdict::kUnreadable, true},
  };
  for (const Case& c : kCases) {
    const SumFinding finding = JudgeFiledFile(c.match, c.structure, c.sidecar);
    EXPECT_EQ(finding.verdict, c.verdict) << static_cast<int>(c.match) << "/" << static_cast<int>(c.structure)
                                          << "/" << c.sidecar;
    EXPECT_EQ(finding.problem, c.problem) << static_cast<int>(c.match) << "/" << static_cast<int>(c.structure)
                                          << "/" << c.sidecar;
  }
}

TEST(DayFolderSumCheck, TellsMatchingChangedUnsealedAndGoneFiles) {
  TempDir dir;
  std::vector<SumLine> recorded;
  for (const char* name : {"sound.jpg", "flipped.jpg", "gone.jpg"}) {
    ASSERT_TRUE(WriteFile(dir / name, std::string(3000, 'x') + name));
    std::string hex;
    ASSERT_TRUE(SumOfFile((dir / name).c_str(), &hex));
    recorded.push_back({name, hex});
  }
  SumWriter writer;
  ASSERT_TRUE(writer.Record(dir.path(), recorded));
  std::string flipped = std::string(3000, 'x') + "flipped.jpg";
  flipped[1234] ^= 0x10;
  ASSERT_TRUE(WriteFile(dir / "flipped.jpg", flipped));
  ASSERT_TRUE(WriteFile(dir / "new.jpg", "never sealed"));
  ASSERT_EQ(std::remove((dir / "gone.jpg").c_str()), 0);

  DayFolderSumCheck check;
  os::Error error;
  ASSERT_TRUE(check.Load(dir.path(), &error)) << error.Message();
  EXPECT_EQ(check.Match("sound.jpg"), SumMatch::kMatches);
  EXPECT_EQ(check.Match("flipped.jpg"), SumMatch::kDiffers);
  EXPECT_EQ(check.Match("new.jpg"), SumMatch::kNoSum);
  EXPECT_EQ(check.Missing(), std::vector<std::string>{"gone.jpg"});
}
