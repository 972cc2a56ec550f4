// Sealing and the resumable scrub, through the archive check: what gets a
// sum, what is refused one, and what a scrub stopped part-way reads when
// it goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive_check.h"
#include "check_times.h"
#include "jpeg_fixture.h"
#include "media_fixture.h"
#include "sum_store.h"
#include "temp_dir.h"

namespace {

using testing_support::JoinPath;
using testing_support::TempDir;

// The payload sets apart photos of the same second. Without it they would be byte for byte the
// same, and the check would tell them as duplicates.
std::string Photo(const std::string& date, const std::string& payload) {
  testing_support::TiffRecipe recipe;
  recipe.original = date;
  return testing_support::BuildJpegFile({}, testing_support::BuildTiff(recipe),
                                        {testing_support::JpegSegment(0xFE, payload + " ")});
}

// The context of a single check: Listen adds to problems and StopWhenTold counts stopAfter down.
// As the count is used up, each run that is to be stopped needs a CheckRun of its own.
struct CheckRun {
  std::vector<std::string> problems;  // "path: problem number"
  int stopAfter = -1;                  // stop queries answered no before the first yes; -1: never
};

void Listen(const ArchiveFinding& finding, void* context) {
  if (finding.problem == ArchiveProblem::kNone || IsNote(finding.problem)) return;
  static_cast<CheckRun*>(context)->problems.push_back(std::string(finding.path) + ": " +
                                                  std::to_string(static_cast<int>(finding.problem)));
}

bool StopWhenTold(void* context) {
  CheckRun* run = static_cast<CheckRun*>(context);
  // With stopAfter at 2 the answers are no, no, yes. The yes leaves it at -1, so later queries get
  // no again. A negative value fails the first test and is never counted down.
  return run->stopAfter >= 0 && run->stopAfter-- == 0;
}

// Runs one check with both callbacks bound to run, which has to live until the call returns. The
// tests pass -1 as recheckAfter when they seal, and an age in seconds when they scrub.
ArchiveCheckTotals CheckWith(const std::string& root, CheckRun* run, bool seal, int64_t recheckAfter) {
  ArchiveCheckSettings settings;
  settings.listener = Listen;
  settings.context = run;
  settings.stop = StopWhenTold;
  settings.seal = seal;
  settings.recheckAfterSeconds = recheckAfter;
  return CheckArchive(root.c_str(), settings);
}

// Three day folders of photos, as the window program files them: no sums.
class ArchiveScrub : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_ / "photo";
    const char* const days[] = {"2024:01:02", "2024:01:03", "2024:01:04"};
    for (const char* day : days) {
      // "2024:01:02" is cut at offsets 0, 5 and 8 into "2024/01/02".
      const std::string folder = std::string(day, 4) + "/" + std::string(day + 5, 2) + "/" + std::string(day + 8, 2);
      // Four photos in each of three days make the 12 files the tests count on. paths_ holds them
      // in order, so paths_[1] is the second photo of the first day and paths_[5] the second of
      // the second day.
      for (int n = 0; n < 4; ++n) {
        const std::string name = std::string(day, 4) + std::string(day + 5, 2) + std::string(day + 8, 2) + "-030405-0" +
                                 std::to_string(n) + ".jpg";
        ASSERT_TRUE(testing_support::WriteFile(JoinPath(root_, folder + "/" + name),
                                               Photo(std::string(day) + " 03:04:05", name)));
        paths_.push_back(JoinPath(root_, folder + "/" + name));
      }
    }
  }

  TempDir dir_;
  std::string root_;
  std::vector<std::string> paths_;
};

TEST_F(ArchiveScrub, SealingKeepsTheSumsOfSoundFilesAndRefusesFaultyOnes) {
  std::string cut;
  ASSERT_TRUE(testing_support::ReadFile(paths_[1], &cut));
  // Half a photo under its right name: the fault lies in the content alone.
  ASSERT_TRUE(testing_support::WriteFile(paths_[1], cut.substr(0, cut.size() / 2)));
  CheckRun sealing;
  ArchiveCheckTotals sealed = CheckWith(root_, &sealing, true, -1);
  EXPECT_EQ(sealed.sealed, 11u);
  EXPECT_EQ(sealed.refused, 1u);
  EXPECT_EQ(sealed.unsealed, 0u);
  ASSERT_FALSE(sealing.problems.empty());
  // rfind from position 0 tests for a prefix. The cut file may be told of more than once, but no
  // other file may be.
  for (const std::string& problem : sealing.problems) EXPECT_EQ(problem.rfind(paths_[1] + ": ", 0), 0u) << problem;
  ManifestText kept;
  ASSERT_TRUE(ReadDayFolderSums(JoinPath(root_, "2024/01/02"), &kept));
  // The first day's four files less the refused one.
  EXPECT_EQ(kept.sums.size(), 3u);
  // Compares the end of the cut file's path, taken at the length of the kept name, with that name.
  for (const SumLine& sum : kept.sums) EXPECT_NE(paths_[1].substr(paths_[1].size() - sum.name.size()), sum.name);
  // Sealed again, nothing changes; the refused file stays refused.
  CheckRun again;
  ArchiveCheckTotals second = CheckWith(root_, &again, true, -1);
  EXPECT_EQ(second.sealed, 0u);
  EXPECT_EQ(second.hadSums, 11u);
  EXPECT_EQ(second.refused, 1u);
}

TEST_F(ArchiveScrub, AStoppedScrubGoesOnWhereItStoppedAndThenPassesOverWhatItRead) {
  CheckRun sealing;
  ASSERT_EQ(CheckWith(root_, &sealing, true, -1).sealed, 12u);
  const int64_t kMonth = 30 * 86400;
  uint64_t read = 0;
  // Each run is stopped after a few more entries than it passes over.
  for (int round = 0; round < 12; ++round) {
    CheckRun scrub;
    // Files passed over use up stop queries too, so the limit grows by four each round; a fixed
    // one would stop each run at the same place.
    scrub.stopAfter = 5 + 4 * round;
    ArchiveCheckTotals totals = CheckWith(root_, &scrub, false, kMonth);
    EXPECT_TRUE(scrub.problems.empty());
    EXPECT_EQ(totals.passedOver, read) << round;
    // Comes to totals.files: those passed over and those read in this run. The next round has to
    // pass over just as many.
    read = totals.passedOver + (totals.files - totals.passedOver);
    if (!totals.stopped) break;
  }
  EXPECT_EQ(read, 12u);
  CheckRun whole;
  ArchiveCheckTotals last = CheckWith(root_, &whole, false, kMonth);
  EXPECT_FALSE(last.stopped);
  EXPECT_EQ(last.passedOver, 12u);
  // An age of nothing reads them all again; a plain check writes nothing.
  CheckRun all;
  EXPECT_EQ(CheckWith(root_, &all, false, 0).passedOver, 0u);
}

TEST_F(ArchiveScrub, AFileChangedInSizeSinceItsCheckIsReadAgainAndFoundDamaged) {
  CheckRun sealing;
  CheckWith(root_, &sealing, true, -1);
  CheckRun first;
  CheckWith(root_, &first, false, 86400);
  std::string bytes;
  ASSERT_TRUE(testing_support::ReadFile(paths_[5], &bytes));
  // The extra byte changes the size, which makes the check a moment ago count for nothing although
  // its age is well within the day allowed. The sum kept at sealing then no longer fits.
  ASSERT_TRUE(testing_support::WriteFile(paths_[5], bytes + "x"));
  CheckRun second;
  ArchiveCheckTotals totals = CheckWith(root_, &second, false, 86400);
  EXPECT_EQ(totals.passedOver, 11u);
  ASSERT_EQ(second.problems.size(), 1u);
  EXPECT_EQ(second.problems[0],
            paths_[5] + ": " + std::to_string(static_cast<int>(ArchiveProblem::kDamagedSinceFiled)));
}

TEST(ArchiveSeal, ADayFolderOfAsManyFilesAsAreKeptTogetherIsShownWholeInItsManifest) {
  TempDir dir;
  const std::string root = dir / "photo";
  constexpr int kPhotos = 256;  // as many as are kept together: none are left for the folder's end
  for (int i = 0; i < kPhotos; ++i) {
    char date[32], name[48];
    // Each photo gets its own second, so each name can end in -00. The last, i = 255, is 03:04:15.
    std::snprintf(date, sizeof date, "2024:01:02 03:%02d:%02d", i / 60, i % 60);
    std::snprintf(name, sizeof name, "2024/01/02/20240102-03%02d%02d-00.jpg", i / 60, i % 60);
    ASSERT_TRUE(testing_support::WriteFile(JoinPath(root, name), Photo(date, name)));
  }
  CheckRun sealing;
  EXPECT_EQ(CheckWith(root, &sealing, true, -1).sealed, static_cast<uint64_t>(kPhotos));
  std::string manifest;
  ASSERT_TRUE(testing_support::ReadFile(JoinPath(root, std::string("2024/01/02/") + kManifestName), &manifest));
  EXPECT_EQ(ParseManifest(manifest).sums.size(), static_cast<size_t>(kPhotos));
}

TEST(CheckTimes, OnlyWholeLinesOfTheRightFormAreTrusted) {
  TempDir dir;
  const std::string folder = dir / "day";
  // Only the first line is whole. The others have a time that is no number, a size that is no
  // number, no name at all, and no line end, as a write cut short would leave it.
  ASSERT_TRUE(testing_support::WriteFile(JoinPath(folder, kCheckTimesName),
                                         "1000 12 a.jpg\nx 12 b.jpg\n1000 y c.jpg\n1000 12\n1000 12 d.jpg"));
  DayFolderCheckTimes times;
  times.Load(folder);
  // Checked at 1000 and asked at 1500, the file's age is 500, under the limit of 1000. At 2000 the
  // age equals the limit, and that is already too old.
  EXPECT_TRUE(times.Fresh("a.jpg", 12, 1500, 1000));
  EXPECT_FALSE(times.Fresh("a.jpg", 13, 1500, 1000));   // another size
  EXPECT_FALSE(times.Fresh("a.jpg", 12, 2000, 1000));   // too long ago
  EXPECT_FALSE(times.Fresh("a.jpg", 12, 999, 1000));    // checked in the future
  for (const char* name : {"b.jpg", "c.jpg", "d.jpg"}) EXPECT_FALSE(times.Fresh(name, 12, 1500, 1000)) << name;
}

}  // namespace
