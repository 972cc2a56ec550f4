// Walking dropped paths over real folders: which files reach the filing,
// in which form, and where the walk stops.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "drop_state.h"
#include "filing.h"
#include "jpeg_fixture.h"
#include "os.h"
#include "seam_settings.h"
#include "test_archive.h"
#include "walker.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

using testing_support::JoinPath;
using testing_support::MakeFolders;
using testing_support::MakePhoto;
using testing_support::TestArchive;
using testing_support::Walked;
using testing_support::WriteFile;
using testing_support::UseProgramPath;

namespace {

const char kDate[] = "2013:07:05 09:08:07";


// Walks a copy of path and answers the paths that reached FilePhoto.
std::multiset<std::string> Walk(TestArchive& archive, const std::string& path) {
  archive.filed.clear();
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  {
    ScopedDrop scope(archive.Settings());
    ProcessPath(buffer.data());
  }
  std::multiset<std::string> reached;
  for (const TestArchive::Filed& f : archive.filed) reached.insert(f.path);
  return reached;
}

// Writes each name below folder as a photo of its own.
void MakeTree(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) ASSERT_TRUE(WriteFile(JoinPath(folder, name), MakePhoto(kDate, name)));
}

TEST(Walker, PassesOverDotNamesAtEveryDepthAndFilesTheRest) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  MakeTree(drop, {"a.jpg", ".hidden.jpg", "sub/b.jpg", "sub/.dot/c.jpg", ".dot/d.jpg", "sub/deeper/e.JPG",
                  "sub/.x", "notes.txt"});
  std::multiset<std::string> expected;
  for (const char* name : {"a.jpg", "sub/b.jpg", "sub/deeper/e.JPG", "notes.txt"}) {
    expected.insert(Walked(JoinPath(drop, name)));
  }
  EXPECT_EQ(Walk(archive, drop), expected);
  EXPECT_EQ(archive.CountFiles(), 3u);  // notes.txt is no photo
}

TEST(Walker, ADroppedDotFileIsFiled) {
  TestArchive archive;
  std::string source = archive.Source(".hidden.jpg", MakePhoto(kDate));
  EXPECT_EQ(Walk(archive, source), std::multiset<std::string>{Walked(source)});
  EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kCopied);
}

TEST(Walker, FoldersWithNothingToFileYieldNoFiling) {
  TestArchive archive;
  const std::string empty = archive.dir() / "empty";
  ASSERT_TRUE(MakeFolders(empty));
  const std::string dotsOnly = archive.dir() / "dots";
  MakeTree(dotsOnly, {".a.jpg", ".d/x.jpg"});
  for (const std::string& folder : {empty, dotsOnly}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(Walk(archive, folder).empty());
  }
}

// Lowering the first letter is the drive letter's business: harmless where
// case does not count, and left alone elsewhere, where it would name
// another file.
TEST(Walker, LowersAnUpperCaseFirstLetterOnlyWhereCaseDoesNotCount) {
  TestArchive archive;
  std::string source = archive.Source("Photo.jpg", MakePhoto(kDate));
#ifdef _WIN32
  std::string path = source;
  path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));  // the drive letter
#else
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir((archive.dir() / "src").c_str()), 0);
  std::string path = "Photo.jpg";
#endif
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  {
    ScopedDrop scope(archive.Settings());
    ProcessPath(buffer.data());
  }
#ifndef _WIN32
  ASSERT_EQ(chdir(cwd), 0);
#endif
  EXPECT_EQ(std::string(buffer.data()), Walked(path));
  ASSERT_EQ(archive.filed.size(), 1u);
  EXPECT_EQ(archive.filed[0].path, Walked(path));
  EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kCopied);
}

TEST(Walker, PassesOverTheArchiveRootDroppedOrMetInsideAFolder) {
  std::vector<bool> programPathUpperCased = {false};
  // Where case does not count the root is found in any case, so the
  // lowered drive letter still matches.
  if (os::kPathsIgnoreCase) programPathUpperCased.push_back(true);
  for (bool upper : programPathUpperCased) {
    SCOPED_TRACE(upper ? "program path upper-cased" : "program path as given");
    TestArchive archive;
    std::string source = archive.Source("p.jpg", MakePhoto(kDate));
    ASSERT_TRUE(FilePhoto(source.c_str()));
    std::string program = archive.dir() / "zorvane.exe";
    if (upper) {
      for (char& c : program) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    UseProgramPath(program.c_str());

    EXPECT_TRUE(Walk(archive, archive.root()).empty());
    // Inside the temporary folder only the source is met.
    EXPECT_EQ(Walk(archive, archive.dir().path()), std::multiset<std::string>{Walked(source)});
    EXPECT_EQ(archive.CountFiles(), 1u);
  }
}

TEST(Walker, ATrailingSeparatorGivesChildPathsWithTwo) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  MakeTree(drop, {"a.jpg"});
  const std::string child = drop + os::kSeparator + os::kSeparator + "a.jpg";
  EXPECT_EQ(Walk(archive, drop + os::kSeparator), std::multiset<std::string>{Walked(child)});
  EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kCopied);
}

TEST(Walker, StoppingInTheMiddleOfATreeFilesNothingMore) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  // Files that are no photos are reported on as they are met (copies only
  // once on disk), so the stop comes in the middle of the walk.
  MakeTree(drop, {"1.txt", "2.txt", "a/3.txt", "a/4.txt", "a/b/5.txt", "a/b/6.txt", "c/7.txt", "c/d/8.txt"});
  archive.onFiled = [&archive] {
    if (archive.filed.size() == 3) g_nDropState = DROP_STOPPING;
  };
  EXPECT_EQ(Walk(archive, drop).size(), 3u);
}

#ifdef _WIN32
// The ANSI calls stop short of these paths; the wide ones with \\?\ don't.
std::wstring LongForm(const std::string& asciiPath) {
  return L"\\\\?\\" + std::wstring(asciiPath.begin(), asciiPath.end());
}
bool MakeFolderWithPhoto(const std::string& folder, const std::string& photo) {
  if (!CreateDirectoryW(LongForm(folder).c_str(), nullptr)) return false;
  HANDLE h = CreateFileW(LongForm(JoinPath(folder, "p.jpg")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = WriteFile(h, photo.data(), static_cast<DWORD>(photo.size()), &wrote, nullptr) && wrote == photo.size();
  CloseHandle(h);
  return ok;
}
void RemoveFolderWithPhoto(const std::string& folder) {
  DeleteFileW(LongForm(JoinPath(folder, "p.jpg")).c_str());
  RemoveDirectoryW(LongForm(folder).c_str());
}
#else
bool MakeFolderWithPhoto(const std::string& folder, const std::string& photo) {
  return WriteFile(JoinPath(folder, "p.jpg"), photo);
}
void RemoveFolderWithPhoto(const std::string& folder) { testing_support::RemoveTree(folder); }
#endif

// No folder or photo is passed over for the length of its path. The Win32
// side's ANSI calls take paths of fewer than MAX_PATH characters, so there a
// folder whose search pattern "<folder>\\*.*" does not fit, and a photo whose
// path does not, fail with their reason; the POSIX side walks and files them.
TEST(Walker, AFolderIsWalkedOrFailsWithItsReasonHoweverLongItsPath) {
#ifdef _WIN32
  const size_t kLongestPath = MAX_PATH - 1;
#else
  const size_t kLongestPath = SIZE_MAX;
#endif
  TestArchive archive;
  const std::string parent = archive.dir() / std::string(100, 'p');
  ASSERT_TRUE(MakeFolders(parent));
  for (size_t length : {200u, 255u, 256u, 259u, 300u}) {
    SCOPED_TRACE("folder path of " + std::to_string(length) + " bytes");
    const std::string folder = parent + os::kSeparator + std::string(length - parent.size() - 1, 'f');
    const std::string photo = JoinPath(folder, "p.jpg");
    ASSERT_TRUE(MakeFolderWithPhoto(folder, MakePhoto(kDate, std::to_string(length))));
    Walk(archive, folder);
    RemoveFolderWithPhoto(folder);
    ASSERT_EQ(archive.filed.size(), 1u);
    const TestArchive::Filed& report = archive.filed[0];
    if (folder.size() + std::strlen("\\*.*") > kLongestPath) {
      EXPECT_EQ(report.path, Walked(folder));
      EXPECT_EQ(report.outcome, FilingOutcome::kFailed);
      EXPECT_EQ(report.reason, FilingReason::kPathTooLong);
    } else if (photo.size() > kLongestPath) {
      EXPECT_EQ(report.path, Walked(photo));
      EXPECT_EQ(report.outcome, FilingOutcome::kFailed);
      EXPECT_EQ(report.reason, FilingReason::kPathTooLong);
    } else {
      EXPECT_EQ(report.path, Walked(photo));
      EXPECT_EQ(report.outcome, FilingOutcome::kCopied);
    }
  }
}

#ifdef _WIN32
// A photo handed over directly at a path beyond MAX_PATH is a failure of its
// own, not a file read by a cut-short name.
TEST(Walker, APhotoBeyondMaxPathFailsWithItsReason) {
  TestArchive archive;
  const std::string parent = archive.dir() / std::string(100, 'p');
  ASSERT_TRUE(MakeFolders(parent));
  const std::string folder = parent + "\\" + std::string(200, 'f');
  ASSERT_TRUE(MakeFolderWithPhoto(folder, MakePhoto(kDate)));
  const std::string photo = JoinPath(folder, "p.jpg");
  ASSERT_GT(photo.size(), static_cast<size_t>(MAX_PATH));
  EXPECT_FALSE(FilePhoto(photo.c_str(), archive.Settings()));
  RemoveFolderWithPhoto(folder);
  ASSERT_EQ(archive.filed.size(), 1u);
  EXPECT_EQ(archive.filed[0].path, photo);
  EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kFailed);
  EXPECT_EQ(archive.filed[0].reason, FilingReason::kPathTooLong);
  EXPECT_EQ(archive.CountFiles(), 0u);
}
#else
// Makes the folders of relative below dir one at a time, relative to the one
// before, so that paths longer than the system takes whole can be made; the
// deepest folder's descriptor, or -1.
int MakeDeepFolders(int dir, const std::vector<std::string>& names) {
  int at = dup(dir);
  for (const std::string& name : names) {
    int next = mkdirat(at, name.c_str(), 0777) == 0 ? openat(at, name.c_str(), O_RDONLY | O_DIRECTORY) : -1;
    close(at);
    if (next < 0) return -1;
    at = next;
  }
  return at;
}

bool WriteAt(int dir, const char* name, const std::string& bytes) {
  int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

// Removes name below dir and everything in it, relative all the way down.
void RemoveDeep(int dir, const char* name) {
  int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) {
    unlinkat(dir, name, 0);
    return;
  }
  if (DIR* entries = fdopendir(dup(fd))) {
    std::vector<std::string> names;
    while (struct dirent* e = readdir(entries)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(entries);
    for (const std::string& below : names) RemoveDeep(fd, below.c_str());
  }
  close(fd);
  unlinkat(dir, name, AT_REMOVEDIR);
}

// Paths beyond PATH_MAX are more than the system takes whole: a tree that
// deep is walked a folder at a time, and its photos are filed.
TEST(Walker, ATreeDeeperThanTheSystemsLongestPathIsWalkedAndFiled) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  ASSERT_TRUE(MakeFolders(drop));
  const std::string level(200, 'd');
  const int levels = PATH_MAX / 200 + 5;
  int dropDir = open(drop.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dropDir, 0);
  int deepest = MakeDeepFolders(dropDir, std::vector<std::string>(levels, level));
  ASSERT_GE(deepest, 0);
  ASSERT_TRUE(WriteAt(deepest, "p.jpg", MakePhoto(kDate)));
  close(deepest);

  std::string photo = drop;
  for (int i = 0; i < levels; ++i) photo += "/" + level;
  photo += "/p.jpg";
  ASSERT_GT(photo.size(), static_cast<size_t>(PATH_MAX));
  EXPECT_EQ(Walk(archive, drop), std::multiset<std::string>{photo});
  ASSERT_EQ(archive.filed.size(), 1u);
  EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kCopied);
  EXPECT_EQ(testing_support::Contents(archive.At("2013/07/05/20130705-090807-00.jpg")), MakePhoto(kDate));
  RemoveDeep(dropDir, level.c_str());
  close(dropDir);
}
#endif

}  // namespace
