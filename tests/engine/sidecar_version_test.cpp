// A card's edit sidecar against the archive's file under its name: when it
// is held as filed, when it is a new version, and the names versions take.
#include <gtest/gtest.h>

#include <string>

#include "companion_kind.h"
#include "sidecar_version.h"

namespace {

TEST(JudgeCardSidecar, HoldsOnlyWhatWasFiledAndStandsWhole) {
  const std::string card(64, 'a'), other(64, 'b');
  struct Case {
    const char* what;
    CompanionKind kind;
    // Null stands for no kept sum, a different case from an empty string, which is a sum that
    // could not be taken.
    const std::string* filed;
    bool archiveSound;
    SidecarStanding standing;
  };
  // The kind outweighs the sums: a thumbnail whose filed sum equals the card's is still kDiffers.
  // For the three sidecar kinds, being held needs both an equal sum and a sound archive copy. The
  // archive file's present sum is not an argument, so an edit made there leaves the card's file
  // held.
  const Case kCases[] = {
      {"filed from the card, edited in the archive since", CompanionKind::kXmp, &card, true,
       SidecarStanding::kHeldAsFiled},
      {"an AAE, the same", CompanionKind::kAae, &card, true, SidecarStanding::kHeldAsFiled},
      {"a PP3, the same", CompanionKind::kPp3, &card, true, SidecarStanding::kHeldAsFiled},
      {"the archive's copy unreadable or no longer XML", CompanionKind::kXmp, &card, false,
       SidecarStanding::kNewVersion},
      {"filed from other bytes", CompanionKind::kXmp, &other, true, SidecarStanding::kNewVersion},
      {"no sum kept: nothing tells what was filed", CompanionKind::kXmp, nullptr, true, SidecarStanding::kNewVersion},
      {"no sidecar: a thumbnail is not edited", CompanionKind::kThm, &card, true, SidecarStanding::kDiffers},
      {"no sidecar: telemetry", CompanionKind::kSrt, &other, true, SidecarStanding::kDiffers},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(JudgeCardSidecar(c.kind, c.filed, card, c.archiveSound), c.standing) << c.what;
  }
  // A card's sum that could not be taken matches nothing.
  const std::string none;
  // Both sums are empty and so compare equal, and the archive copy is sound; a bare comparison
  // would answer kHeldAsFiled here.
  EXPECT_EQ(JudgeCardSidecar(CompanionKind::kXmp, &none, none, true), SidecarStanding::kNewVersion);
}

TEST(SidecarVersionTail, NamesAVersionThatReadsBackAsItsFirst) {
  struct Case {
    const char* tail;
    int version;
    const char* versioned;
  };
  // The version mark goes before the last extension, so the name still ends in its sidecar
  // extension: .cr2.xmp at 2 becomes .cr2.v2.xmp. A tail with one extension starts with the mark,
  // as .v3.xmp does.
  const Case kCases[] = {
      {".cr2.xmp", 2, ".cr2.v2.xmp"},
      {".xmp", 3, ".v3.xmp"},
      {"_01.cr2.xmp", 2, "_01.cr2.v2.xmp"},
      {"_o.aae", 2, "_o.v2.aae"},
      {".dng.pp3", kLastSidecarVersion, ".dng.v99.pp3"},
  };
  for (const Case& c : kCases) {
    const std::string versioned = SidecarVersionTail(c.tail, c.version);
    EXPECT_EQ(versioned, c.versioned);
    std::string base, owner, firstOwner;
    CompanionKind kind = CompanionKind::kThm, firstKind = CompanionKind::kThm;
    // A tail is no archive name by itself, so both forms get the same stem before they are parsed
    // and compared.
    ASSERT_TRUE(ParseCompanionArchiveName(("20200827-231612-00" + versioned).c_str(), &base, &kind, &owner))
        << versioned;
    ASSERT_TRUE(ParseCompanionArchiveName((std::string("20200827-231612-00") + c.tail).c_str(), &base, &firstKind,
                                          &firstOwner));
    EXPECT_EQ(kind, firstKind) << versioned;
    EXPECT_EQ(owner, firstOwner) << versioned;
    // A tail's _01 or _o stays out of the base: 20200827-231612-00_01.cr2.xmp gives
    // 20200827-231612-00.
    EXPECT_EQ(base, "20200827-231612-00");
  }
}

}  // namespace
