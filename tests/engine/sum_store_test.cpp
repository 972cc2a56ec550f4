// A day folder's sums on real files: each run's journal, the manifest
// people check with sha256sum, two writers at once, a manifest replaced
// by a stale union, and a torn journal left by a killed run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "os.h"
#include "seam_settings.h"
#include "sha256.h"
#include "small_disk.h"
#include "small_files.h"
#include "sum_journal.h"
#include "sum_store.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A file written into folder, and its sum.
SumLine FileWithSum(const TempDir& dir, const std::string& name, const std::string& bytes) {
  EXPECT_TRUE(WriteFile(dir / name, bytes));
  os::Sha256 hasher;
  os::Sha256Digest digest;
  EXPECT_TRUE(hasher.Add(bytes.data(), bytes.size()));
  EXPECT_TRUE(hasher.Finish(&digest));
  return {name, Sha256Hex(digest)};
}

std::vector<SumLine> ManifestSums(const TempDir& dir) {
  std::string text;
  EXPECT_TRUE(ReadFile(dir / kManifestName, &text));
  const ManifestText manifest = ParseManifest(text);
  EXPECT_FALSE(manifest.tornTail);
  EXPECT_TRUE(manifest.foreign.empty()) << text;
  std::vector<SumLine> sums = manifest.sums;
  std::sort(sums.begin(), sums.end(), [](const SumLine& a, const SumLine& b) { return a.name < b.name; });
  return sums;
}

std::vector<std::string> Journals(const TempDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : os::FolderNames(dir.path())) {
    if (name != kManifestName && IsSumFileName(name.c_str())) found.push_back(name);
  }
  return found;
}

// sha256sum's own check of the folder's manifest, where it is at hand.
void ExpectSha256sumPasses(const TempDir& dir) {
#ifndef _WIN32
  const std::string command = "cd '" + dir.path() + "' && sha256sum --strict --quiet -c " + kManifestName;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
#else
  (void)dir;
#endif
}

// Each writer is a run on a machine of its own name.
class SumStoreTest : public ::testing::Test {
 protected:
  void TearDown() override { testing_support::UseHostName(nullptr); }
  void As(const char* host) { testing_support::UseHostName(host); }
};

}  // namespace

TEST_F(SumStoreTest, RecordedSumsReachTheManifestThatSha256sumChecks) {
  TempDir dir;
  const SumLine a = FileWithSum(dir, "20130705-090807-00.jpg", "one photo");
  const SumLine b = FileWithSum(dir, "20130705-090807-00.CR2.xmp", "its sidecar");
  std::vector<SumLine> sums = {b, a};
#ifndef _WIN32
  // Names sha256sum writes escaped, which it must read back.
  sums.push_back(FileWithSum(dir, "odd\\name\r.jpg", "odd"));
#endif
  SumWriter writer;
  os::Error error;
  ASSERT_TRUE(writer.Record(dir.path(), sums, &error)) << error.Message();
  // Kept once recorded, before the manifest shows them.
  ManifestText kept;
  ASSERT_TRUE(ReadDayFolderSums(dir.path(), &kept, &error)) << error.Message();
  EXPECT_EQ(kept.sums.size(), sums.size());
  ASSERT_TRUE(writer.Show(dir.path(), &error)) << error.Message();
  EXPECT_EQ(ManifestSums(dir), sums);
  ExpectSha256sumPasses(dir);
  // One file to see besides the photos: the journal is a dot-name, and
  // hidden on Windows, where a dot hides nothing.
  ASSERT_EQ(Journals(dir).size(), 1u);
  EXPECT_EQ(Journals(dir)[0][0], '.');
#ifdef _WIN32
  EXPECT_TRUE(GetFileAttributesA((dir / Journals(dir)[0]).c_str()) & FILE_ATTRIBUTE_HIDDEN);
#endif
}

// A batch's sums in several day folders at once, one of which is gone:
// only that one fails, and every other ends with its sums in its journal
// and its manifest, and no temporary left.
TEST_F(SumStoreTest, ABatchOfDayFoldersKeepsEachFoldersSumsTogether) {
  TempDir first, second, third;
  const std::string gone = first / "gone";
  std::map<std::string, std::vector<SumLine>> lines = {
      {first.path(), {FileWithSum(first, "a.jpg", "a"), FileWithSum(first, "b.jpg", "b")}},
      {second.path(), {FileWithSum(second, "c.jpg", "c")}},
      {third.path(), {FileWithSum(third, "d.jpg", "d")}},
      {gone, {{"e.jpg", std::string(64, 'e')}}},
  };
  SumWriter writer;
  const std::map<std::string, os::Error> failed = writer.Keep(lines);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed.begin()->first, gone);
  ASSERT_TRUE(writer.Finish());
  for (const TempDir* dir : {&first, &second, &third}) {
    std::vector<SumLine> expected = lines[dir->path()];
    EXPECT_EQ(ManifestSums(*dir), expected) << dir->path();
    ManifestText kept;
    ASSERT_TRUE(ReadDayFolderSums(dir->path(), &kept));
    EXPECT_EQ(kept.sums, expected);
    ExpectSha256sumPasses(*dir);
    EXPECT_EQ(Journals(*dir).size(), 1u);
    for (const std::string& name : os::FolderNames(dir->path())) {
      EXPECT_TRUE(name == kManifestName || IsSumFileName(name.c_str()) || name.size() == 5) << name;
    }
  }
  // A second batch into one of them adds to the same journal and manifest.
  const SumLine f = FileWithSum(second, "f.jpg", "f");
  EXPECT_TRUE(writer.Keep({{second.path(), {f}}}).empty());
  EXPECT_EQ(ManifestSums(second), (std::vector<SumLine>{lines[second.path()][0], f}));
  EXPECT_EQ(Journals(second).size(), 1u);
}

TEST_F(SumStoreTest, TwoWritersAtOnceLoseNoSumEvenToAStaleReplacement) {
  TempDir dir;
  const SumLine a1 = FileWithSum(dir, "a1.jpg", "a1"), b1 = FileWithSum(dir, "b1.jpg", "b1");
  const SumLine a2 = FileWithSum(dir, "a2.jpg", "a2"), b2 = FileWithSum(dir, "b2.jpg", "b2");
  SumWriter alpha, beta;
  As("alpha");
  ASSERT_TRUE(alpha.Record(dir.path(), {a1}));
  As("beta");
  ASSERT_TRUE(beta.Record(dir.path(), {b1}));
  As("alpha");
  ASSERT_TRUE(alpha.Show(dir.path()));
  std::string staleUnion;
  ASSERT_TRUE(ReadFile(dir / kManifestName, &staleUnion));
  As("beta");
  ASSERT_TRUE(beta.Record(dir.path(), {b2}));
  ASSERT_TRUE(beta.Show(dir.path()));
  As("alpha");
  ASSERT_TRUE(alpha.Record(dir.path(), {a2}));
  EXPECT_EQ(ManifestSums(dir), (std::vector<SumLine>{a1, b1, b2}));
  // Another run that read the folder before beta's second batch writes
  // its union over the manifest last.
  ASSERT_TRUE(os::ReplaceDurably(dir.path().c_str(), kManifestName, staleUnion));
  ManifestText kept;
  ASSERT_TRUE(ReadDayFolderSums(dir.path(), &kept));
  EXPECT_EQ(kept.sums.size(), 4u);
  ASSERT_TRUE(alpha.Show(dir.path()));
  EXPECT_EQ(ManifestSums(dir), (std::vector<SumLine>{a1, a2, b1, b2}));
  ExpectSha256sumPasses(dir);
  // Both writers are at work: neither journal is taken.
  EXPECT_EQ(Journals(dir).size(), 2u);
}

TEST_F(SumStoreTest, AKilledRunsTornJournalIsTakenInWholeLinesThenRemoved) {
  TempDir dir;
  const SumLine a = FileWithSum(dir, "a.jpg", "a"), b = FileWithSum(dir, "b.jpg", "b");
  const SumLine c = FileWithSum(dir, "c.jpg", "c"), d = FileWithSum(dir, "d.jpg", "d");
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  // Left a day ago by a run on another machine, its last line cut short.
  const std::string gone = os::SumJournalName({"far", 41, now - 25 * 60 * 60});
  ASSERT_TRUE(WriteFile(dir / gone, FormatSumLine(a) + FormatSumLine(b) + FormatSumLine(c).substr(0, 70)));
  // Being written by a run on another machine now.
  const std::string live = os::SumJournalName({"near", 42, now});
  ASSERT_TRUE(WriteFile(dir / live, FormatSumLine(d)));
  ManifestText kept;
  ASSERT_TRUE(ReadDayFolderSums(dir.path(), &kept));
  EXPECT_EQ(kept.sums, (std::vector<SumLine>{a, b, d}));

  SumWriter writer;
  os::Error error;
  ASSERT_TRUE(writer.Show(dir.path(), &error)) << error.Message();
  EXPECT_EQ(ManifestSums(dir), (std::vector<SumLine>{a, b, d}));
  ExpectSha256sumPasses(dir);
  const std::vector<std::string> left = Journals(dir);
  EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), live), 1);
  // The gone run's lines now stand in this run's journal.
  ASSERT_EQ(left.size(), 2u);
  const std::string own = left[0] == live ? left[1] : left[0];
  std::string text;
  ASSERT_TRUE(ReadFile(dir / own, &text));
  EXPECT_EQ(text, FormatSumLine(a) + FormatSumLine(b));
}

TEST_F(SumStoreTest, TheManifestsOwnOtherLinesStay) {
  TempDir dir;
  const SumLine a = FileWithSum(dir, "a.jpg", "a");
  ASSERT_TRUE(WriteFile(dir / kManifestName, "# checked by hand\n"));
  SumWriter writer;
  ASSERT_TRUE(writer.Record(dir.path(), {a}));
  ASSERT_TRUE(writer.Show(dir.path()));
  std::string text;
  ASSERT_TRUE(ReadFile(dir / kManifestName, &text));
  EXPECT_EQ(text, FormatSumLine(a) + "# checked by hand\n");
}

#ifndef _WIN32
// Two processes filing into one day folder at once, each recording and
// showing batch after batch: every sum ends up in the manifest, with no
// lock between them.
TEST_F(SumStoreTest, TwoProcessesAtOnceEndWithEverySumShown) {
  TempDir dir;
  constexpr int kBatches = 40, kPerBatch = 5;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    if (children[c] != 0) continue;
    SumWriter writer;
    bool ok = true;
    for (int b = 0; b < kBatches && ok; ++b) {
      std::vector<SumLine> batch;
      for (int i = 0; i < kPerBatch; ++i) {
        const std::string name = std::to_string(c) + "-" + std::to_string(b * kPerBatch + i) + ".jpg";
        batch.push_back({name, std::string(64, "ab"[c])});
      }
      os::Error error;
      ok = writer.Record(dir.path(), batch, &error) && writer.Show(dir.path(), &error);
      if (!ok) std::fprintf(stderr, "writer %d: %s\n", c, error.Message().c_str());
    }
    _exit(ok ? 0 : 1);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(ManifestSums(dir).size(), 2u * kBatches * kPerBatch);
  // Both runs are gone: the next one takes their journals into its own.
  SumWriter next;
  ASSERT_TRUE(next.Show(dir.path()));
  EXPECT_EQ(Journals(dir).size(), 1u);
  ManifestText kept;
  ASSERT_TRUE(ReadDayFolderSums(dir.path(), &kept));
  EXPECT_EQ(kept.sums.size(), 2u * kBatches * kPerBatch);
}

// A run killed at any moment of its batches: every sum it reported kept
// (as a run reports a file only once Record has answered), the manifest
// never torn, and whole again once the next run has looked.
TEST_F(SumStoreTest, AKillAtAnyMomentLosesNoReportedSum) {
  constexpr int kPerBatch = 3;
  for (int trial = 0; trial < 12; ++trial) {
    TempDir dir;
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(reports[0]);
      SumWriter writer;
      for (int b = 0;; ++b) {
        std::vector<SumLine> batch;
        for (int i = 0; i < kPerBatch; ++i) {
          const std::string name = std::to_string(b) + "-" + std::to_string(i) + ".jpg";
          batch.push_back(FileWithSum(dir, name, name));
        }
        if (!writer.Record(dir.path(), batch)) _exit(1);
        if (write(reports[1], &b, sizeof b) != sizeof b) _exit(1);
        if (!writer.Show(dir.path())) _exit(1);
      }
    }
    close(reports[1]);
    usleep(static_cast<useconds_t>(2000 + trial * 1700));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before its kill";
    std::set<std::string> reported;
    for (int b; read(reports[0], &b, sizeof b) == sizeof b;) {
      for (int i = 0; i < kPerBatch; ++i) reported.insert(std::to_string(b) + "-" + std::to_string(i) + ".jpg");
    }
    close(reports[0]);
    ManifestText kept;
    ASSERT_TRUE(ReadDayFolderSums(dir.path(), &kept));
    std::set<std::string> keptNames;
    for (const SumLine& sum : kept.sums) keptNames.insert(sum.name);
    for (const std::string& name : reported) EXPECT_TRUE(keptNames.count(name)) << name << ", trial " << trial;
    std::string text;
    if (ReadFile(dir / kManifestName, &text)) {  // none when killed before its first
      const ManifestText manifest = ParseManifest(text);
      EXPECT_FALSE(manifest.tornTail);
      EXPECT_TRUE(manifest.foreign.empty());
      ExpectSha256sumPasses(dir);
    }
    if (kept.sums.empty()) continue;  // killed before its first sum: no manifest to show
    SumWriter next;
    ASSERT_TRUE(next.Show(dir.path()));
    std::set<std::string> shown;
    for (const SumLine& sum : ManifestSums(dir)) shown.insert(sum.name);
    for (const std::string& name : reported) EXPECT_TRUE(shown.count(name)) << name << ", trial " << trial;
    ExpectSha256sumPasses(dir);
  }
}
#endif

// A full disk refuses a batch's sums part-way: none of that batch stands
// (a sum must not name a file never reported), the manifest stands as it
// was, and once there is room again the batch goes in whole.
TEST(SumsOnAFullDisk, ARefusedBatchLeavesNoLineAndTheManifestAsItWas) {
  const std::string disk = testing_support::SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small disk mounted: it needs the CTest set-up, run as root";
  const std::string folder = testing_support::JoinPath(disk, "sums");
  testing_support::RemoveTree(folder);
  ASSERT_TRUE(testing_support::MakeFolders(folder));
  std::vector<SumLine> first, second;
  for (int i = 0; i < 3; ++i) first.push_back({"first-" + std::to_string(i) + ".jpg", std::string(64, 'a')});
  for (int i = 0; i < 200; ++i) second.push_back({"second-" + std::to_string(i) + ".jpg", std::string(64, 'b')});
  SumWriter writer;
  ASSERT_TRUE(writer.Record(folder, first));
  ASSERT_TRUE(writer.Show(folder));
  std::string manifestBefore;
  ASSERT_TRUE(ReadFile(testing_support::JoinPath(folder, kManifestName), &manifestBefore));

  const std::string filler = testing_support::JoinPath(folder, "filler");
  EXPECT_FALSE(WriteFile(filler, std::string(64 * 1024, 'x'))) << "the small disk took it all";
  os::Error error;
  EXPECT_FALSE(writer.Record(folder, second, &error));
  EXPECT_EQ(error.kind(), os::ErrorKind::kDiskFull) << error.Message();
  ManifestText kept;
  ASSERT_TRUE(ReadDayFolderSums(folder, &kept));
  EXPECT_EQ(kept.sums, first);
  std::string manifest;
  ASSERT_TRUE(ReadFile(testing_support::JoinPath(folder, kManifestName), &manifest));
  EXPECT_EQ(manifest, manifestBefore);

  ASSERT_TRUE(os::RemoveFile(filler.c_str()));
  ASSERT_TRUE(writer.Record(folder, second, &error)) << error.Message();
  ASSERT_TRUE(writer.Show(folder, &error)) << error.Message();
  ASSERT_TRUE(ReadDayFolderSums(folder, &kept));
  EXPECT_EQ(kept.sums.size(), first.size() + second.size());
  ASSERT_TRUE(ReadFile(testing_support::JoinPath(folder, kManifestName), &manifest));
  const ManifestText shown = ParseManifest(manifest);
  EXPECT_EQ(shown.sums.size(), first.size() + second.size());
  EXPECT_TRUE(shown.foreign.empty());
  testing_support::RemoveTree(folder);
}

TEST(SmallFiles, AnAppendAfterATornLineKeepsItsOwnLineWhole) {
  TempDir dir;
  const std::string path = dir / ".journal";
  ASSERT_TRUE(WriteFile(path, "whole\nto"));
  os::Error error;
  ASSERT_TRUE(os::AppendDurably(path.c_str(), "next\n", &error)) << error.Message();
  ASSERT_TRUE(os::AppendDurably(path.c_str(), "last\n", &error)) << error.Message();
  std::string text;
  ASSERT_TRUE(ReadFile(path, &text));
  EXPECT_EQ(text, "whole\nto\nnext\nlast\n");
  // A file made by the append holds only what was given.
  const std::string fresh = dir / ".fresh";
  ASSERT_TRUE(os::AppendDurably(fresh.c_str(), "first\n", &error)) << error.Message();
  ASSERT_TRUE(ReadFile(fresh, &text));
  EXPECT_EQ(text, "first\n");
}

TEST(SmallFiles, AReplacementLeavesNoTemporaryAndAMissingFileReadsAsNone) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "m.txt", "old\n"));
  os::Error error;
  ASSERT_TRUE(os::ReplaceDurably(dir.path().c_str(), "m.txt", "new\n", &error)) << error.Message();
  std::string text;
  bool exists = false;
  ASSERT_TRUE(os::ReadSmallFile((dir / "m.txt").c_str(), &text, &exists, &error)) << error.Message();
  EXPECT_TRUE(exists);
  EXPECT_EQ(text, "new\n");
  EXPECT_EQ(os::FolderNames(dir.path()), std::vector<std::string>{"m.txt"});
  ASSERT_TRUE(os::ReadSmallFile((dir / "none.txt").c_str(), &text, &exists, &error)) << error.Message();
  EXPECT_FALSE(exists);
  ASSERT_TRUE(os::RemoveFile((dir / "m.txt").c_str(), &error)) << error.Message();
  ASSERT_TRUE(os::RemoveFile((dir / "m.txt").c_str(), &error)) << error.Message();
  EXPECT_TRUE(os::FolderNames(dir.path()).empty());
}
