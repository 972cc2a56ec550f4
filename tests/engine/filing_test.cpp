// Filing one photo into a real archive in a temporary folder: the date
// tests, the numbering, the archive's safety, and the faults around it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app_path.h"
#include "archive_path.h"
#include "filing.h"
#include "filing_testing.h"
#include "jpeg_fixture.h"
#include "os.h"
#include "seam_settings.h"
#include "small_disk.h"
#include "test_archive.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using testing_support::Contents;
using testing_support::FileUnchanged;
using testing_support::JoinPath;
using testing_support::kDate;
using testing_support::kFirstName;
using testing_support::MakeFolders;
using testing_support::MakePhoto;
using testing_support::RemoveTree;
using testing_support::SmallDisk;
using testing_support::TempDir;
using testing_support::TestArchive;
using testing_support::WriteFile;
using testing_support::UseProgramPath;

namespace {

bool Exists(const std::string& path) { return os::PathExists(path.c_str()); }

// The archive name of NN within the second of kDate.
std::string Numbered(int nn) {
  char name[64];
  std::snprintf(name, sizeof name, "2013/07/05/20130705-090807-%02d.jpg", nn);
  return name;
}

TEST(FilingDates, AcceptsTheBoundsAndRefusesWhatLiesOutside) {
  struct Case {
    std::string date;
    const char* filedAs;  // nullptr: refused
  };
  const Case cases[] = {
      {"1949:12:31 23:59:59", nullptr},
      {"1950:01:01 00:00:00", "1950/01/01/19500101-000000-00.jpg"},
      {"2100:12:31 23:59:59", "2100/12/31/21001231-235959-00.jpg"},
      {"2101:01:01 00:00:00", nullptr},
      {"2013:00:05 09:08:07", nullptr},
      {"2013:13:05 09:08:07", nullptr},
      {"2013:07:00 09:08:07", nullptr},
      {"2013:07:32 09:08:07", nullptr},
      {"2013:07:05 24:08:07", nullptr},
      {"2013:07:05 09:60:07", nullptr},
      {"2013:07:05 09:08:60", nullptr},
      {"2013:-1:05 09:08:07", nullptr},
      {"                   ", nullptr},  // year 0
      {"2013:  :05 09:08:07", nullptr},  // month 0
      {"2013:07:   09:08:07", nullptr},  // day 0
      // Day and month are not checked against each other.
      {"2013:04:31 09:08:07", "2013/04/31/20130431-090807-00.jpg"},
      {"2013:02:30 09:08:07", "2013/02/30/20130230-090807-00.jpg"},
      // A leading blank or plus sign is skipped; blank time fields read 0.
      {"2013: 7:+5  9:+8: 7", kFirstName},
      {"2013:07:05   :  :  ", "2013/07/05/20130705-000000-00.jpg"},
      // The separators are not looked at.
      {"2013-07-05T09.08.07", kFirstName},
      // Nothing behind a zero byte is read: the seconds read as empty.
      {std::string("2013:07:05 09:08\0" "59", 19), "2013/07/05/20130705-090800-00.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("date \"" + c.date + "\"");
    TestArchive archive;
    std::string source = archive.Source("p.jpg", MakePhoto(c.date, "payload"));
    EXPECT_EQ(FileUnchanged(archive, source), c.filedAs != nullptr);
    ASSERT_EQ(archive.filed.size(), 1u);
    if (c.filedAs) {
      EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kCopied);
      EXPECT_EQ(Contents(archive.At(c.filedAs)), Contents(source));
      EXPECT_EQ(archive.CountFiles(), 1u);
    } else {
      EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kPassedOver);
      EXPECT_TRUE(std::filesystem::is_empty(archive.root())) << "something was created";
    }
  }
}

TEST(FilingDates, AFileWithoutACaptureDateIsPassedOver) {
  TestArchive archive;
  std::string source = archive.Source("notes.jpg", "no EXIF here");
  EXPECT_FALSE(FileUnchanged(archive, source));
  ASSERT_EQ(archive.filed.size(), 1u);
  EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kPassedOver);
  EXPECT_TRUE(std::filesystem::is_empty(archive.root()));
}

// The numbers of one second: what the archive holds under them before, the
// photos filed in turn, and the number each is found under after.
TEST(FilingNumbers, EachPhotoTakesTheFirstNumberFreeOrTheOneThatHoldsIt) {
  // What stands under a number before the filing: a file's bytes, or a folder.
  struct Held {
    int number;
    std::string bytes;
    bool folder;
  };
  // One photo filed: its source name, its bytes, what came of it, and the
  // number its bytes are found under after (-1: none).
  struct Photo {
    std::string name;
    std::string bytes;
    FilingOutcome outcome;
    int number;
  };
  struct Case {
    const char* what;
    std::vector<Held> held;
    std::vector<Photo> photos;
    size_t files;  // in the archive after
  };
  auto heldUpTo = [](int last) {
    std::vector<Held> held;
    for (int nn = 0; nn <= last; ++nn) held.push_back({nn, "held " + std::to_string(nn), false});
    return held;
  };
  const std::string mine = MakePhoto(kDate, "mine");
  const Case cases[] = {
      {"the same photo twice is held once",
       {},
       {{"p.jpg", MakePhoto(kDate, "one"), FilingOutcome::kCopied, 0},
        {"p.jpg", MakePhoto(kDate, "one"), FilingOutcome::kAlreadyHeld, 0}},
       1},
      {"different photos of one second are numbered in turn",
       {},
       {{"a.jpg", MakePhoto(kDate, "first"), FilingOutcome::kCopied, 0},
        {"b.jpg", MakePhoto(kDate, "second"), FilingOutcome::kCopied, 1}},
       2},
      {"the hundred and first takes three digits",
       heldUpTo(99),
       {{"p.jpg", MakePhoto(kDate, "new"), FilingOutcome::kCopied, 100}},
       101},
      {"all thousand names held fails without a four-digit name",
       heldUpTo(999),
       {{"p.jpg", MakePhoto(kDate, "new"), FilingOutcome::kFailed, -1}},
       1000},
      {"the first free number is taken even when a later one matches",
       {{0, MakePhoto(kDate, "other"), false}, {2, mine, false}},
       {{"p.jpg", mine, FilingOutcome::kCopied, 1}},
       3},
      {"a folder under a candidate name counts as another photo",
       {{0, "", true}},
       {{"p.jpg", MakePhoto(kDate), FilingOutcome::kCopied, 1}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestArchive archive;
    for (const Held& h : c.held) {
      ASSERT_TRUE(h.folder ? MakeFolders(archive.At(Numbered(h.number)))
                           : WriteFile(archive.At(Numbered(h.number)), h.bytes));
    }
    std::vector<std::string> sources;
    for (const Photo& p : c.photos) sources.push_back(archive.Source(p.name, p.bytes));
    for (size_t i = 0; i < c.photos.size(); ++i) {
      const Photo& p = c.photos[i];
      SCOPED_TRACE(p.name);
      const bool filed = p.outcome == FilingOutcome::kCopied || p.outcome == FilingOutcome::kAlreadyHeld;
      EXPECT_EQ(FileUnchanged(archive, sources[i]), filed);
      ASSERT_EQ(archive.filed.size(), i + 1);
      EXPECT_EQ(archive.filed[i].outcome, p.outcome);
      if (p.number >= 0) {
        EXPECT_EQ(Contents(archive.At(Numbered(p.number))), p.bytes);
      }
    }
    // What the archive held is left byte for byte.
    for (const Held& h : c.held) {
      if (h.folder) {
        EXPECT_TRUE(os::IsFolder(archive.At(Numbered(h.number)).c_str()));
      } else {
        EXPECT_EQ(Contents(archive.At(Numbered(h.number))), h.bytes);
      }
    }
    EXPECT_EQ(archive.CountFiles(), c.files);
  }
}

TEST(FilingNumbers, EveryAcceptedExtensionBecomesLowerCaseJpg) {
  for (const char* name : {"p.jpeg", "p.JPG", "p.JPEG"}) {
    SCOPED_TRACE(name);
    TestArchive archive;
    std::string source = archive.Source(name, MakePhoto(kDate));
    EXPECT_TRUE(FileUnchanged(archive, source));
    EXPECT_EQ(Contents(archive.At(kFirstName)), Contents(source));
  }
}

#ifndef _WIN32
// A name that comes into being between the existence test and the copy: a
// dangling link is not there to the existence test, but the copy finds it.
TEST(FilingSafety, ANameTakenBeforeTheCopyIsNotOverwritten) {
  TestArchive archive;
  ASSERT_TRUE(MakeFolders(archive.At("2013/07/05")));
  std::string target = archive.dir() / "elsewhere";
  ASSERT_EQ(symlink(target.c_str(), archive.At(kFirstName).c_str()), 0);
  std::string source = archive.Source("p.jpg", MakePhoto(kDate));
  EXPECT_FALSE(FileUnchanged(archive, source));
  EXPECT_EQ(archive.filed.back().outcome, FilingOutcome::kFailed);
  EXPECT_FALSE(Exists(target)) << "the copy followed the link";
  EXPECT_FALSE(Exists(archive.At(Numbered(1)))) << "no other number is tried";
}
#endif

TEST(FilingFaults, AFileNamedPhotoInPlaceOfTheRootFilesNothing) {
  TestArchive archive(false);
  ASSERT_TRUE(WriteFile(archive.root(), "not a folder"));
  EXPECT_FALSE(EnsureFolder("photo"));
  std::string source = archive.Source("p.jpg", MakePhoto(kDate));
  EXPECT_FALSE(FileUnchanged(archive, source));
  EXPECT_EQ(archive.filed.back().outcome, FilingOutcome::kFailed);
  EXPECT_EQ(Contents(archive.root()), "not a folder");
}

TEST(FilingFaults, NothingIsFiledOnceTheRootIsRemoved) {
  TestArchive archive;
  ASSERT_TRUE(RemoveTree(archive.root()));
  std::string source = archive.Source("p.jpg", MakePhoto(kDate));
  EXPECT_FALSE(FileUnchanged(archive, source));
  EXPECT_EQ(archive.filed.back().outcome, FilingOutcome::kFailed);
  EXPECT_FALSE(Exists(archive.root())) << "only the start makes the root";
}

// A folder of that name on disk, emptied: made afresh.
std::string EmptyFolderOn(const std::string& disk, const char* name) {
  const std::string folder = JoinPath(disk, name);
  RemoveTree(folder);
  return MakeFolders(folder) ? folder : "";
}

TEST(FilingFaults, ACopyThatRunsOutOfSpaceLeavesNoPartialFile) {
  const std::string disk = SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small disk mounted: it needs the CTest set-up, run as root";
  TempDir sources;
  std::string source = sources / "big.jpg";
  ASSERT_TRUE(WriteFile(source, MakePhoto(kDate, std::string(512 * 1024, 'x'))));

  const std::string home = JoinPath(disk, "prog");
  RemoveTree(home);
  ASSERT_TRUE(MakeFolders(home));
  UseProgramPath(JoinPath(home, "zorvane.exe").c_str());
  EnsureFolder("photo");
  EXPECT_FALSE(FilePhoto(source.c_str()));
  const std::string day = JoinPath(home, "photo/2013/07/05");
  EXPECT_FALSE(Exists(JoinPath(day, "20130705-090807-00.jpg"))) << "a partial copy was left";
  EXPECT_FALSE(Exists(day)) << "the day folder made for it is left empty";
  EXPECT_TRUE(os::IsFolder(JoinPath(home, "photo/2013/07").c_str()));
  UseProgramPath("");
  RemoveTree(home);
}

// A copy the full disk refuses says so; a drop that stops on it leaves every
// later file alone, one that does not (the window's) tries each.
TEST(FilingFaults, AFullDiskStopsLaterCopiesOnlyWhereTheDropStopsOnIt) {
  const std::string disk = SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small disk mounted: it needs the CTest set-up, run as root";
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    TestArchive archive;
    const std::string root = EmptyFolderOn(disk, "stop");
    ASSERT_NE(root, "");
    const std::string big = archive.Source("big.jpg", MakePhoto(kDate, std::string(512 * 1024, 'x')));
    const std::string small = archive.Source("small.jpg", MakePhoto("2014:01:02 03:04:05", "fits"));
    SetArchiveRoot(root.c_str());
    DropSettings settings = archive.Settings();
    settings.stopOnFullArchive = stop;
    ScopedDrop scope(settings);
    EXPECT_FALSE(FilePhoto(big.c_str()));
    FilePhoto(small.c_str());
    scope.End();
    SetArchiveRoot(nullptr);

    ASSERT_EQ(archive.filed.size(), 2u);
    EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kFailed);
    EXPECT_EQ(archive.filed[0].reason, FilingReason::kDiskFull);
    EXPECT_NE(archive.filed[0].detail, "");
    const std::string smallCopy = JoinPath(root, "2014/01/02/20140102-030405-00.jpg");
    if (stop) {
      EXPECT_EQ(archive.filed[1].outcome, FilingOutcome::kNotAttempted);
      EXPECT_EQ(archive.filed[1].reason, FilingReason::kDiskFull);
      EXPECT_FALSE(Exists(JoinPath(root, "2014"))) << "nothing made for a file not attempted";
    } else {
      EXPECT_EQ(archive.filed[1].outcome, FilingOutcome::kCopied);
      EXPECT_EQ(Contents(smallCopy), MakePhoto("2014:01:02 03:04:05", "fits"));
    }
    EXPECT_FALSE(Exists(JoinPath(root, "2013/07/05/20130705-090807-00.jpg"))) << "a partial copy was left";
    RemoveTree(root);
  }
}

// The day folder made for a copy that failed goes again while empty; a
// later photo of that day makes it anew, and one that holds another photo
// stays.
TEST(FilingFaults, ADayFolderMadeForAFailedCopyIsRemovedWhileEmpty) {
  const std::string disk = SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small disk mounted: it needs the CTest set-up, run as root";
  const std::string root = EmptyFolderOn(disk, "empty-day");
  ASSERT_NE(root, "");
  TestArchive archive;
  const std::string big = archive.Source("big.jpg", MakePhoto(kDate, std::string(512 * 1024, 'x')));
  const std::string small = archive.Source("small.jpg", MakePhoto("2013:07:05 10:00:00", "fits"));
  const std::string day = JoinPath(root, "2013/07/05");
  SetArchiveRoot(root.c_str());
  {
    ScopedDrop scope(archive.Settings());
    EXPECT_FALSE(FilePhoto(big.c_str()));
    EXPECT_FALSE(Exists(day));
    EXPECT_TRUE(FilePhoto(small.c_str()));
    EXPECT_FALSE(FilePhoto(big.c_str()));
  }
  SetArchiveRoot(nullptr);
  EXPECT_EQ(Contents(JoinPath(day, "20130705-100000-00.jpg")), MakePhoto("2013:07:05 10:00:00", "fits"));
  ASSERT_EQ(archive.filed.size(), 3u);
  for (const TestArchive::Filed& f : archive.filed) {
    EXPECT_EQ(f.reason, f.path == small ? FilingReason::kNone : FilingReason::kDiskFull) << f.path;
  }
  RemoveTree(root);
}

// A date folder that can't be made fails the filing with the cause, before
// any copy is tried.
TEST(FilingFaults, ADateFolderThatCannotBeMadeSaysWhy) {
  TestArchive archive;
  ASSERT_TRUE(WriteFile(archive.At("2013"), "a file where the year folder belongs"));
  std::string source = archive.Source("a.jpg", MakePhoto(kDate));
  EXPECT_FALSE(FilePhoto(source.c_str(), archive.Settings()));
  ASSERT_EQ(archive.filed.size(), 1u);
  EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kFailed);
  EXPECT_EQ(archive.filed[0].reason, FilingReason::kCopyFailed);
  EXPECT_EQ(archive.filed[0].detail, "a file stands where the date folder belongs: " + archive.At("2013"));
  EXPECT_FALSE(MakeDateFolders(2013, 7, 5));
  EXPECT_TRUE(MakeDateFolders(2014, 7, 5));
  EXPECT_TRUE(os::IsFolder(archive.At("2014/07/05").c_str()));
}

// A joined path that does not fit fails the operation; it is never cut into
// another path. Here the date folders fit and the photo's name does not.
TEST(FilingFaults, APathTooLongForItsBufferFailsTheFiling) {
  TestArchive outer;
  const size_t kFolderLength = 225;
  std::string home = outer.dir().path() + os::kSeparator;
  home += std::string(kFolderLength - home.size(), 'h');
  ASSERT_TRUE(MakeFolders(home));
  UseProgramPath(JoinPath(home, "zorvane.exe").c_str());
  ASSERT_TRUE(EnsureFolder("photo"));
  EXPECT_FALSE(EnsureFolder(std::string(260 - kFolderLength, 'f').c_str()));

  std::string source = outer.Source("p.jpg", MakePhoto(kDate));
  EXPECT_FALSE(FileUnchanged(outer, source));
  EXPECT_EQ(outer.filed.back().outcome, FilingOutcome::kFailed);
  const std::string day = JoinPath(home, "photo/2013/07/05");
  ASSERT_TRUE(os::IsFolder(day.c_str()));
  EXPECT_TRUE(std::filesystem::is_empty(day)) << "a cut name was written";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home), {}), 1) << "only photo stands beside the program";
}

}  // namespace
