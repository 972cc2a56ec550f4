// How a check judges a filed file from its sum and its structure.
#include <gtest/gtest.h>

#include "sum_verdict.h"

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
