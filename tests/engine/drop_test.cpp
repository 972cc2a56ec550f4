// A drop as a whole over real folders: what each file's report says, when
// copies become visible and reported, the dry run, walks that meet links,
// FIFOs and unreadable entries, and the numbering of a burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "filing.h"
#include "jpeg_fixture.h"
#include "media_fixture.h"
#include "os.h"
#include "test_archive.h"
#include "walker.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using testing_support::BuildJpeg;
using testing_support::BuildJpegFile;
using testing_support::BuildTiff;
using testing_support::Contents;
using testing_support::ExifLayout;
using testing_support::JoinPath;
using testing_support::JpegSegment;
using testing_support::MakeFolders;
using testing_support::MakePhoto;
using testing_support::TestArchive;
using testing_support::TiffRecipe;
using testing_support::Walked;
using testing_support::WriteFile;

namespace {

const char kDate[] = "2013:07:05 09:08:07";
const char kFirstName[] = "2013/07/05/20130705-090807-00.jpg";
const char kSecondName[] = "2013/07/05/20130705-090807-01.jpg";

// Walks path within the drop open on this thread.
void Walk(const std::string& path) {
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  ProcessPath(buffer.data());
}


// Every file and folder below root, with its bytes ("/" for a folder).
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> tree;
  os::FolderSearch search;
  if (!search.Start((root + os::kSeparator + "*.*").c_str())) return tree;
  bool more;
  do {
    more = search.Next();
    std::string name = search.Name();
    if (name == "." || name == "..") continue;
    std::string path = root + os::kSeparator + name;
    if (os::IsFolder(path.c_str())) {
      tree[path] = "/";
      for (const auto& below : Snapshot(path)) tree.insert(below);
    } else {
      tree[path] = Contents(path);
    }
  } while (more);
  return tree;
}

const TestArchive::Filed* ReportOn(const TestArchive& archive, const std::string& path) {
  for (const TestArchive::Filed& f : archive.filed) {
    if (f.path == path || f.path == testing_support::Walked(path)) return &f;
  }
  return nullptr;
}

}  // namespace

TEST(DropReports, SayWhatBecameOfEachFileAndWhy) {
  TestArchive archive;
  ExifLayout noDate;
  noDate.exifIfd.clear();
  const std::string kJfif = JpegSegment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  const std::string kXmp = JpegSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41));
  struct Case {
    std::string name;
    std::string bytes;
    FilingOutcome outcome;
    FilingReason reason;
    std::string detail;
    std::string archiveName;
  };
  const std::vector<Case> cases = {
      {"a.jpg", MakePhoto(kDate, "a"), FilingOutcome::kCopied, FilingReason::kNone, "", kFirstName},
      {"a-again.JPEG", MakePhoto(kDate, "a"), FilingOutcome::kAlreadyHeld, FilingReason::kNone, "", kFirstName},
      {"b.jpg", MakePhoto(kDate, "b"), FilingOutcome::kCopied, FilingReason::kNone, "", kSecondName},
      // The detail says what was found.
      {"notes.txt", MakePhoto(kDate), FilingOutcome::kPassedOver, FilingReason::kNotJpegName, "named .txt", ""},
      {"plain.jpg", "\xFF\xD8\xFF\xE0 no EXIF", FilingOutcome::kPassedOver, FilingReason::kNoExifFirst,
       "JPEG with JFIF first, no EXIF", ""},
      // A JPEG is told by its first segment, and whether EXIF follows it.
      {"jfif-exif.jpg", BuildJpegFile({kJfif}, BuildTiff(TiffRecipe())), FilingOutcome::kPassedOver,
       FilingReason::kNoExifFirst, "JPEG with JFIF first, EXIF after it", ""},
      {"xmp.jpg", BuildJpegFile({kXmp}, ""), FilingOutcome::kPassedOver, FilingReason::kNoExifFirst,
       "JPEG with a non-EXIF APP1 segment first, no EXIF", ""},
      {"xmp-exif.jpg", BuildJpegFile({kXmp}, BuildTiff(TiffRecipe())), FilingOutcome::kPassedOver,
       FilingReason::kNoExifFirst, "JPEG with a non-EXIF APP1 segment first, EXIF after it", ""},
      {"tables.jpg", BuildJpegFile({JpegSegment(0xDB, std::string(65, '\1'))}, ""), FilingOutcome::kPassedOver,
       FilingReason::kNoExifFirst, "JPEG with segment FFDB first, no EXIF", ""},
      {"cut.jpg", "\xFF\xD8\xFF", FilingOutcome::kPassedOver, FilingReason::kNoExifFirst,
       "JPEG cut short in its first segment", ""},
      {"empty.jpg", "", FilingOutcome::kPassedOver, FilingReason::kNoExifFirst, "empty file", ""},
      {"gif.jpg", "GIF89a....", FilingOutcome::kPassedOver, FilingReason::kNoExifFirst, "GIF image", ""},
      {"clip.jpg", std::string("\0\0\0\x14" "ftypqt  ", 12), FilingOutcome::kPassedOver, FilingReason::kNoExifFirst,
       "QuickTime movie", ""},
      {"blob.jpg", std::string("\x01\x02\x03", 3), FilingOutcome::kPassedOver, FilingReason::kNoExifFirst,
       "unknown data", ""},
      {"undated.jpg", BuildJpeg(noDate), FilingOutcome::kPassedOver, FilingReason::kNoCaptureDate,
       "an EXIF record without DateTimeOriginal", ""},
      {"month13.jpg", MakePhoto("2013:13:05 09:08:07"), FilingOutcome::kPassedOver, FilingReason::kDateOutOfRange,
       "month 13 in \"2013:13:05 09:08:07\"", ""},
      {"old.jpg", MakePhoto("1949:12:31 23:59:59"), FilingOutcome::kPassedOver, FilingReason::kDateOutOfRange,
       "year 1949 in \"1949:12:31 23:59:59\"", ""},
  };
  const std::string drop = archive.dir() / "drop";
  for (const Case& c : cases) ASSERT_TRUE(WriteFile(JoinPath(drop, c.name), c.bytes));

  ScopedDrop scope(archive.Settings());
  for (const Case& c : cases) {
    std::string path = JoinPath(drop, c.name);
    FilePhoto(path.c_str());
  }
  scope.End();

  ASSERT_EQ(archive.filed.size(), cases.size());
  for (const Case& c : cases) {
    const TestArchive::Filed* report = ReportOn(archive, JoinPath(drop, c.name));
    ASSERT_NE(report, nullptr) << c.name;
    EXPECT_EQ(report->outcome, c.outcome) << c.name;
    EXPECT_EQ(report->reason, c.reason) << c.name;
    EXPECT_EQ(report->detail, c.detail) << c.name;
    EXPECT_EQ(report->archivePath, c.archiveName.empty() ? "" : archive.At(c.archiveName)) << c.name;
  }
  EXPECT_EQ(Contents(archive.At(kFirstName)), MakePhoto(kDate, "a"));
  EXPECT_EQ(Contents(archive.At(kSecondName)), MakePhoto(kDate, "b"));
  EXPECT_EQ(archive.CountFiles(), 2u);
}

// Within a drop, a copy is named and reported only once it is on disk,
// which happens in batches; the drop's end puts the last batch there.
TEST(DropCopies, AreNamedAndReportedOnlyOnceOnDisk) {
  TestArchive archive;
  std::string source = archive.Source("p.jpg", MakePhoto(kDate));
  ScopedDrop scope(archive.Settings());
  EXPECT_TRUE(FilePhoto(source.c_str()));
  EXPECT_FALSE(os::PathExists(archive.At(kFirstName).c_str()));
  EXPECT_TRUE(archive.filed.empty());
  scope.End();
  EXPECT_TRUE(os::PathExists(archive.At(kFirstName).c_str()));
  ASSERT_EQ(archive.filed.size(), 1u);
  EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kCopied);
}

// Another run filing the same card may name a file between this drop's
// planning and its publishing. A name it took with the same photo holds
// that photo; one it took with another photo fails the copy; and a photo
// planned under a later number of that second is not copied again when the
// name taken meanwhile holds it.
TEST(DropCopies, ANameTakenMeanwhileHoldsThePhotoWhenItIsTheSame) {
  const std::string p = MakePhoto(kDate, "p");
  const std::string q = MakePhoto(kDate, "q");
  struct Filed {
    const char* name;
    FilingOutcome outcome;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> drop;  // in the order filed
    std::string takenMeanwhile;                             // put at -00 by another run
    std::vector<Filed> expected;
  };
  const std::vector<Case> cases = {
      {"the same photo", {{"p.jpg", p}}, p, {{"p.jpg", FilingOutcome::kAlreadyHeld}}},
      {"another photo", {{"p.jpg", p}}, q, {{"p.jpg", FilingOutcome::kFailed}}},
      {"the photo planned next, by a run without the first",
       {{"q.jpg", q}, {"p.jpg", p}},
       p,
       {{"q.jpg", FilingOutcome::kFailed}, {"p.jpg", FilingOutcome::kAlreadyHeld}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestArchive archive;
    const std::string drop = archive.dir() / "drop";
    for (const auto& photo : c.drop) ASSERT_TRUE(WriteFile(JoinPath(drop, photo.first), photo.second));
    ScopedDrop scope(archive.Settings());
    for (const auto& photo : c.drop) FilePhoto(JoinPath(drop, photo.first).c_str());
    ASSERT_TRUE(WriteFile(archive.At(kFirstName), c.takenMeanwhile));
    scope.End();

    for (const Filed& e : c.expected) {
      const TestArchive::Filed* report = ReportOn(archive, JoinPath(drop, e.name));
      ASSERT_NE(report, nullptr) << e.name;
      EXPECT_EQ(report->outcome, e.outcome) << e.name;
      // The name that holds the photo, or that a failed copy was meant for.
      EXPECT_EQ(report->archivePath, archive.At(kFirstName)) << e.name;
      if (e.outcome == FilingOutcome::kFailed) {
        EXPECT_EQ(report->reason, FilingReason::kCopyFailed) << e.name;
      }
    }
    EXPECT_EQ(Contents(archive.At(kFirstName)), c.takenMeanwhile);
    EXPECT_EQ(archive.CountFiles(), 1u) << "the photo is held once, and nothing else is left";
  }
}

TEST(DryRun, DecidesAsARealRunAndWritesNothing) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  ASSERT_TRUE(WriteFile(JoinPath(drop, "1-held.jpg"), MakePhoto(kDate, "held")));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "2-new.jpg"), MakePhoto(kDate, "new")));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "3-new-again.jpg"), MakePhoto(kDate, "new")));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "4-other-day.jpg"), MakePhoto("2020:02:29 00:00:00")));
  ASSERT_TRUE(WriteFile(archive.At(kFirstName), MakePhoto(kDate, "held")));
  const auto before = Snapshot(archive.dir().path());

  // One drop of the four, in a set order.
  DropSettings dryRun = archive.Settings();
  dryRun.dryRun = true;
  ScopedDrop scope(dryRun);
  for (const char* name : {"1-held.jpg", "2-new.jpg", "3-new-again.jpg", "4-other-day.jpg"}) {
    Walk(JoinPath(drop, name));
  }
  scope.End();

  EXPECT_EQ(Snapshot(archive.dir().path()), before);
  struct Expected {
    const char* name;
    FilingOutcome outcome;
    std::string archiveName;
  };
  const Expected expected[] = {
      {"1-held.jpg", FilingOutcome::kAlreadyHeld, kFirstName},
      {"2-new.jpg", FilingOutcome::kCopied, kSecondName},
      {"3-new-again.jpg", FilingOutcome::kAlreadyHeld, kSecondName},
      {"4-other-day.jpg", FilingOutcome::kCopied, "2020/02/29/20200229-000000-00.jpg"},
  };
  ASSERT_EQ(archive.filed.size(), 4u);
  for (const Expected& e : expected) {
    const TestArchive::Filed* report = ReportOn(archive, JoinPath(drop, e.name));
    ASSERT_NE(report, nullptr) << e.name;
    EXPECT_EQ(report->outcome, e.outcome) << e.name;
    EXPECT_EQ(report->archivePath, archive.At(e.archiveName)) << e.name;
  }
}

// Comparing ahead on threads of its own changes no decision of a dry run
// and none of their order: photos held at the first numbers, one held past
// those compared ahead, one whose copy differs in its last byte only, one
// of a burst whose first number holds another photo of the same size, and
// one not held at all.
TEST(DryRun, ComparingAheadDecidesTheSameInTheSameOrder) {
  // Whole photos of one size, told apart by an 8-byte comment.
  auto Photo = [](const char* date, const std::string& tag) {
    TiffRecipe recipe;
    recipe.original = date;
    return BuildJpegFile({}, BuildTiff(recipe), {JpegSegment(0xFE, tag)});
  };
  TestArchive archive;
  const std::string drop = archive.dir() / "card";
  const std::string held = Photo(kDate, "held....");
  const std::string burst = Photo(kDate, "burst...");
  const std::string late = Photo(kDate, "late....");
  std::string changed = Photo("2014:01:01 10:00:00", "changed.");
  ASSERT_TRUE(WriteFile(archive.At(kFirstName), held));
  ASSERT_TRUE(WriteFile(archive.At(kSecondName), burst));
  for (int n = 2; n < 6; ++n) {
    ASSERT_TRUE(WriteFile(archive.At("2013/07/05/20130705-090807-0" + std::to_string(n) + ".jpg"),
                          Photo(kDate, "other.." + std::to_string(n))));
  }
  ASSERT_TRUE(WriteFile(archive.At("2013/07/05/20130705-090807-06.jpg"), late));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "IMG_0001.JPG"), held));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "IMG_0002.JPG"), burst));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "IMG_0003.JPG"), late));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "IMG_0004.JPG"), changed));
  changed[changed.find("changed.")] ^= 1;
  ASSERT_TRUE(WriteFile(archive.At("2014/01/01/20140101-100000-00.jpg"), changed));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "IMG_0005.JPG"), Photo("2015:05:05 05:05:05", "new.....")));
  const auto before = Snapshot(archive.dir().path());

  std::vector<std::vector<TestArchive::Filed>> runs;
  for (size_t inFlight : {0, 3}) {
    archive.filed.clear();
    DropSettings settings = archive.Settings();
    settings.dryRun = true;
    settings.rules.allKinds = true;
    settings.rules.shots = true;
    settings.comparesInFlight = inFlight;
    ScopedDrop scope(settings);
    Walk(drop);
    scope.End();
    runs.push_back(archive.filed);
  }
  EXPECT_EQ(Snapshot(archive.dir().path()), before);
  const std::pair<const char*, FilingOutcome> expected[] = {
      {kFirstName, FilingOutcome::kAlreadyHeld},
      {kSecondName, FilingOutcome::kAlreadyHeld},
      {"2013/07/05/20130705-090807-06.jpg", FilingOutcome::kAlreadyHeld},
      {"2014/01/01/20140101-100000-01.jpg", FilingOutcome::kCopied},
      {"2015/05/05/20150505-050505-00.jpg", FilingOutcome::kCopied},
  };
  for (const auto& filed : runs) {
    ASSERT_EQ(filed.size(), 5u);
    for (size_t i = 0; i < filed.size(); ++i) {
      SCOPED_TRACE(filed[i].path);
      EXPECT_EQ(filed[i].path, Walked(JoinPath(drop, "IMG_000" + std::to_string(i + 1) + ".JPG")));
      EXPECT_EQ(filed[i].outcome, expected[i].second) << filed[i].detail;
      EXPECT_EQ(filed[i].archivePath, archive.At(expected[i].first));
    }
  }
}

#ifndef _WIN32
namespace {

// Walks path as a drop of its own, reported to archive.
void Drop(TestArchive& archive, const std::string& path) {
  ScopedDrop scope(archive.Settings());
  Walk(path);
}

}  // namespace

// Links may lead back into the folder they stand in, or to one folder from
// several places: each real folder is walked once, and the walk ends.
TEST(DropWalk, WalksEachRealFolderOnceWhateverLinksLeadThere) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  ASSERT_TRUE(WriteFile(JoinPath(drop, "a.jpg"), MakePhoto(kDate, "a")));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "sub/b.jpg"), MakePhoto(kDate, "b")));
  ASSERT_EQ(symlink(".", JoinPath(drop, "loop1").c_str()), 0);
  ASSERT_EQ(symlink("..", JoinPath(drop, "sub/loop2").c_str()), 0);
  ASSERT_EQ(symlink(JoinPath(drop, "sub").c_str(), JoinPath(drop, "again").c_str()), 0);

  Drop(archive, drop);
  ASSERT_EQ(archive.filed.size(), 2u);
  EXPECT_EQ(archive.CountFiles(), 2u);
}

// The listing tells folders from files, but not where a link leads: a link
// to a folder is walked, and one to a photo files that photo.
TEST(DropWalk, FollowsLinksToFoldersAndToPhotos) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  const std::string elsewhere = archive.dir() / "elsewhere";
  ASSERT_TRUE(WriteFile(JoinPath(elsewhere, "folder/c.jpg"), MakePhoto(kDate, "c")));
  ASSERT_TRUE(WriteFile(JoinPath(elsewhere, "d.jpg"), MakePhoto(kDate, "d")));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "a.jpg"), MakePhoto(kDate, "a")));
  ASSERT_EQ(symlink(JoinPath(elsewhere, "folder").c_str(), JoinPath(drop, "to-folder").c_str()), 0);
  ASSERT_EQ(symlink(JoinPath(elsewhere, "d.jpg").c_str(), JoinPath(drop, "to-photo.jpg").c_str()), 0);

  Drop(archive, drop);
  for (const char* name : {"a.jpg", "to-folder/c.jpg", "to-photo.jpg"}) {
    const TestArchive::Filed* filed = ReportOn(archive, JoinPath(drop, name));
    ASSERT_NE(filed, nullptr) << name;
    EXPECT_EQ(filed->outcome, FilingOutcome::kCopied) << name;
  }
  EXPECT_EQ(archive.CountFiles(), 3u);
}

// A FIFO would block a reader until a writer came; it is passed over, and
// the rest of the folder is filed.
TEST(DropWalk, PassesOverAFifoWithAPhotoName) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  ASSERT_TRUE(WriteFile(JoinPath(drop, "z.jpg"), MakePhoto(kDate)));
  ASSERT_EQ(mkfifo(JoinPath(drop, "pipe.jpg").c_str(), 0666), 0);
  Drop(archive, drop);
  const TestArchive::Filed* fifo = ReportOn(archive, JoinPath(drop, "pipe.jpg"));
  ASSERT_NE(fifo, nullptr);
  EXPECT_EQ(fifo->outcome, FilingOutcome::kPassedOver);
  EXPECT_EQ(fifo->reason, FilingReason::kNotRegularFile);
  EXPECT_EQ(fifo->detail, "FIFO");
  EXPECT_EQ(archive.CountFiles(), 1u);
}

// Photos of one second are numbered in name order, as on NTFS, whatever
// order the file system keeps them in.
TEST(DropWalk, NumbersABurstInNameOrder) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  std::vector<int> order(20);
  for (int i = 0; i < 20; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int n : order) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", n);
    ASSERT_TRUE(WriteFile(JoinPath(drop, name), MakePhoto(kDate, name)));
  }
  Drop(archive, drop);
  for (int n = 1; n <= 20; ++n) {
    char source[32];
    char filed[64];
    std::snprintf(source, sizeof source, "IMG_%04d.JPG", n);
    std::snprintf(filed, sizeof filed, "2013/07/05/20130705-090807-%02d.jpg", n - 1);
    EXPECT_EQ(Contents(archive.At(filed)), MakePhoto(kDate, source)) << source;
  }
}

// Root reads everything, so the unreadable cases run as nobody.
void RunUnprivileged(const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return;
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed";
}

TEST(DropWalk, AnUnreadableFileOrFolderIsAFailureNotPassedOver) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  ASSERT_TRUE(WriteFile(JoinPath(drop, "locked.jpg"), MakePhoto(kDate, "locked")));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "shut/inside.jpg"), MakePhoto(kDate, "inside")));
  ASSERT_TRUE(WriteFile(JoinPath(drop, "open.jpg"), MakePhoto(kDate, "open")));
  ASSERT_EQ(chmod(JoinPath(drop, "locked.jpg").c_str(), 0), 0);
  ASSERT_EQ(chmod(JoinPath(drop, "shut").c_str(), 0), 0);
  // Everything else is open to the unprivileged run.
  for (const std::string& path : {archive.dir().path(), drop, archive.root()}) chmod(path.c_str(), 0777);
  chmod(JoinPath(drop, "open.jpg").c_str(), 0644);

  RunUnprivileged([&] {
    Drop(archive, drop);
    const TestArchive::Filed* file = ReportOn(archive, JoinPath(drop, "locked.jpg"));
    const TestArchive::Filed* folder = ReportOn(archive, JoinPath(drop, "shut"));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(file->outcome, FilingOutcome::kFailed);
    EXPECT_EQ(file->reason, FilingReason::kUnreadable);
    EXPECT_EQ(folder->outcome, FilingOutcome::kFailed);
    EXPECT_EQ(folder->reason, FilingReason::kUnreadable);
    // The listing's own error, not one a later call left behind.
    EXPECT_EQ(folder->detail, std::strerror(EACCES));
    EXPECT_NE(file->detail, "");
    EXPECT_EQ(archive.CountFiles(), 1u);
  });
  chmod(JoinPath(drop, "shut").c_str(), 0755);
}
#endif
