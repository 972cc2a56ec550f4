// The seam's own promises, on real files: the search's find-next semantics
// and order, reading only regular files, and the copy that is named only
// once it is whole, never replaces, and leaves nothing behind otherwise.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "os.h"
#include "seam_settings.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::UseNamedTempFilesOnly;
using testing_support::WriteCopyOf;

namespace {

// Runs each copy test once with unnamed temporary files (where the system
// has them) and once with named ones.
// The id of a process of this machine that has ended.
unsigned long GoneProcess() {
#ifdef _WIN32
  return 99999;  // the Win32 side removes leftovers by an exclusive open, not by their maker
#else
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status;
  waitpid(child, &status, 0);
  return static_cast<unsigned long>(child);
#endif
}

class CopyJobTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { UseNamedTempFilesOnly(GetParam()); }
  void TearDown() override { UseNamedTempFilesOnly(false); }
};

}  // namespace

TEST(FolderSearch, ListsEveryEntryAndKeepsTheLastOneCurrent) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "a.jpg", "a"));
  ASSERT_TRUE(WriteFile(dir / "b", "b"));
  ASSERT_TRUE(WriteFile(dir / "sub/c", "c"));
  std::vector<std::string> names = os::FolderNames(dir.path());
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"a.jpg", "b", "sub"}));
}

TEST(FolderSearch, TellsAFolderThatCantBeListedFromAnEmptyOne) {
  TempDir dir;
  ASSERT_TRUE(testing_support::MakeFolders(dir / "empty"));
  os::FolderSearch search;
  os::Error listing;
  EXPECT_FALSE(search.Start((dir / "missing/*.*").c_str(), &listing));
  EXPECT_FALSE(listing.ok());
  // The listing's own error is kept: later failed calls, such as those made
  // for the folder's children, do not change it.
  const std::string error = listing.reason();
  EXPECT_NE(error, "");
  os::SourceFile folder;
  EXPECT_FALSE(folder.Open((dir / "empty").c_str()));
  EXPECT_EQ(listing.reason(), error);
  os::Error empty;
  search.Start((dir / "empty/*.*").c_str(), &empty);
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.reason(), "");
}

#ifndef _WIN32
// NTFS keeps names ordinal with letters as capitals; every file system
// lists them so here, whatever its own order, so photos of one second are
// numbered alike everywhere.
TEST(FolderSearch, ListsNamesInTheOrderNtfsKeeps) {
  TempDir dir;
  const std::vector<std::string> ntfsOrder = {"A", "aB", "a_", "b", "IMG_0001.jpg", "IMG_0002.JPG", "img_0003.jpg",
                                              "IMG_0010.jpg", "Z", "zz", "[x]", "_y"};
  // Written in reverse so creation order can't pass for the answer.
  for (auto name = ntfsOrder.rbegin(); name != ntfsOrder.rend(); ++name) ASSERT_TRUE(WriteFile(dir / *name, "x"));
  EXPECT_EQ(os::FolderNames(dir.path()), ntfsOrder);
}
#endif

TEST(SourceFile, OpensRegularFilesOnlyAndSaysWhyNot) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "photo.jpg", "bytes"));
  ASSERT_TRUE(testing_support::MakeFolders(dir / "folder.jpg"));
  struct Case {
    std::string path;
    os::ErrorKind status;  // kNone: opened; kOther: unreadable
    std::string found;     // what stands there, when it is no regular file
  };
  std::vector<Case> cases = {
      {dir / "photo.jpg", os::ErrorKind::kNone, ""},
      {dir / "missing.jpg", os::ErrorKind::kOther, ""},
  };
#ifndef _WIN32
  // A FIFO would block a plain open until a writer came: never.
  ASSERT_EQ(mkfifo((dir / "pipe.jpg").c_str(), 0666), 0);
  cases.push_back({dir / "pipe.jpg", os::ErrorKind::kNotRegular, "FIFO"});
  cases.push_back({"/dev/zero", os::ErrorKind::kNotRegular, "character device"});
  cases.push_back({dir / "folder.jpg", os::ErrorKind::kNotRegular, "folder"});
  // A socket can't even be opened.
  const std::string socketPath = dir / "socket.jpg";
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  cases.push_back({socketPath, os::ErrorKind::kNotRegular, "socket"});
#else
  cases.push_back({"NUL", os::ErrorKind::kNotRegular, "character device"});
  cases.push_back({dir / "folder.jpg", os::ErrorKind::kOther, ""});
#endif
  for (const Case& c : cases) {
    os::SourceFile source;
    os::Error error;
    EXPECT_EQ(source.Open(c.path.c_str(), nullptr, &error), c.status == os::ErrorKind::kNone) << c.path;
    EXPECT_EQ(source.IsOpen(), c.status == os::ErrorKind::kNone) << c.path;
    EXPECT_EQ(error.kind(), c.status) << c.path;
    // What stands there is said in words; an unreadable file's reason is
    // the system's.
    if (c.status == os::ErrorKind::kNotRegular) {
      EXPECT_EQ(error.reason(), c.found) << c.path;
    } else if (c.status == os::ErrorKind::kOther) {
      EXPECT_NE(error.reason(), "") << c.path;
    }
  }
#ifndef _WIN32
  close(listener);
#endif
}

#ifdef _WIN32
// A file that another program holds open for writing may be half written:
// it is not read until that program lets go.
TEST(SourceFile, RefusesAFileThatAWriterHoldsOpen) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "busy.jpg", "bytes"));
  HANDLE writer = CreateFileA((dir / "busy.jpg").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  os::SourceFile source;
  os::Error error;
  EXPECT_FALSE(source.Open((dir / "busy.jpg").c_str(), nullptr, &error));
  EXPECT_EQ(error.kind(), os::ErrorKind::kOther);
  CloseHandle(writer);
}
#endif

TEST_P(CopyJobTest, NamesTheCopyOnlyWhenPublishedAndNeverReplaces) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "src", "new bytes"));
  ASSERT_TRUE(WriteFile(dir / "day/held", "old"));
  const std::string day = dir / "day";

  {
    // The writer keeps others out of its copy until it is done with it.
    os::CopyJob job;
    ASSERT_TRUE(WriteCopyOf(job, (dir / "src").c_str(), day.c_str()));
    // Before it is published nothing but a dot-name may stand beside the
    // archive's files.
    for (const std::string& name : os::FolderNames(day)) {
      EXPECT_TRUE(name == "held" || os::IsCopyTempName(name.c_str())) << name;
    }
    os::Error taken;
    EXPECT_FALSE(job.Publish((dir / "day/held").c_str(), nullptr, &taken));
    EXPECT_EQ(taken.kind(), os::ErrorKind::kExists);
    EXPECT_TRUE(job.Publish((dir / "day/copy").c_str()));
    os::CopyJob* jobs[] = {&job};
    EXPECT_TRUE(os::SyncCopies(jobs, 1));
  }
  std::string bytes;
  ASSERT_TRUE(ReadFile(dir / "day/copy", &bytes));
  EXPECT_EQ(bytes, "new bytes");
  ASSERT_TRUE(ReadFile(dir / "day/held", &bytes));
  EXPECT_EQ(bytes, "old");
}

// One open of a source serves every read of it: reads at any offset, in
// any order, and then a copy of the whole file from its first byte.
TEST_P(CopyJobTest, CopiesAnOpenSourceWholeWhateverWasReadOfItBefore) {
  TempDir dir;
  std::string bytes(100000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  ASSERT_TRUE(WriteFile(dir / "src", bytes));
  ASSERT_TRUE(testing_support::MakeFolders(dir / "day"));
  os::SourceFile source;
  ASSERT_TRUE(source.Open((dir / "src").c_str()));
  EXPECT_EQ(source.Size(), bytes.size());
  char part[16];
  ASSERT_EQ(source.ReadAt(70000, part, sizeof part), sizeof part);
  EXPECT_EQ(std::string(part, sizeof part), bytes.substr(70000, sizeof part));
  ASSERT_EQ(source.ReadAt(3, part, sizeof part), sizeof part);
  EXPECT_EQ(std::string(part, sizeof part), bytes.substr(3, sizeof part));
  EXPECT_EQ(source.ReadAt(bytes.size() - 5, part, sizeof part), 5u);
  {
    os::CopyJob job;
    ASSERT_TRUE(job.Write(source, (dir / "day").c_str()));
    ASSERT_TRUE(job.Publish((dir / "day/copy").c_str()));
    os::CopyJob* jobs[] = {&job};
    EXPECT_TRUE(os::SyncCopies(jobs, 1));
  }
  std::string copied;
  ASSERT_TRUE(ReadFile(dir / "day/copy", &copied));
  EXPECT_EQ(copied, bytes);
}

// A file opened only to be compared had no write time taken to check a
// copy against: it is never copied.
TEST_P(CopyJobTest, NeverCopiesAFileOpenedOnlyToCompare) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "src", "bytes"));
  ASSERT_TRUE(testing_support::MakeFolders(dir / "day"));
  os::SourceFile compared;
  ASSERT_TRUE(compared.OpenToCompare((dir / "src").c_str()));
  EXPECT_EQ(compared.Size(), 5u);
  os::CopyJob job;
  os::Error error;
  EXPECT_FALSE(job.Write(compared, (dir / "day").c_str(), &error));
  EXPECT_EQ(error.kind(), os::ErrorKind::kSourceChanged);
  EXPECT_TRUE(os::FolderNames(dir / "day").empty());
}

TEST_P(CopyJobTest, LeavesNothingBehindWhenNotPublishedOrWhenTheSourceIsMissing) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "src", "bytes"));
  ASSERT_TRUE(testing_support::MakeFolders(dir / "day"));
  {
    os::CopyJob job;
    ASSERT_TRUE(WriteCopyOf(job, (dir / "src").c_str(), (dir / "day").c_str()));
  }
  os::CopyJob missing;
  os::Error error;
  EXPECT_FALSE(WriteCopyOf(missing, (dir / "gone").c_str(), (dir / "day").c_str(), &error));
  EXPECT_EQ(error.kind(), os::ErrorKind::kOther);
  EXPECT_NE(error.Message(), "");
  EXPECT_TRUE(os::FolderNames(dir / "day").empty());
}

TEST_P(CopyJobTest, RemovesLeftoversButNeverALiveWritersFile) {
  TempDir dir;
  const std::string day = dir / "day";
  os::CopyOwner gone = os::ThisCopyOwner();
  gone.process = GoneProcess();
  const std::string leftover = os::CopyTempName(gone, 1);
  ASSERT_TRUE(WriteFile(dir / "src", "bytes"));
  ASSERT_TRUE(WriteFile(dir / ("day/" + leftover), "half a photo"));
  ASSERT_TRUE(WriteFile(dir / "day/.other-dot-name.tmp", "not ours"));

  {
    os::CopyJob live;
    ASSERT_TRUE(WriteCopyOf(live, (dir / "src").c_str(), day.c_str()));
    os::RemoveStaleCopies(day.c_str());

    std::set<std::string> left;
    for (const std::string& name : os::FolderNames(day)) left.insert(name);
    EXPECT_EQ(left.count(leftover), 0u);
    EXPECT_EQ(left.count(".other-dot-name.tmp"), 1u);
    // The live copy is untouched and still publishes whole.
    ASSERT_TRUE(live.Publish((dir / "day/photo.jpg").c_str()));
  }
  std::string bytes;
  ASSERT_TRUE(ReadFile(dir / "day/photo.jpg", &bytes));
  EXPECT_EQ(bytes, "bytes");
}

// A source that grows while it is copied is never taken for whole. Where
// writers can be kept out, it can't be opened at all while one writes.
TEST_P(CopyJobTest, RefusesASourceThatChangesDuringTheCopy) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "growing.jpg", std::string(32 << 20, 'x')));
  ASSERT_TRUE(testing_support::MakeFolders(dir / "day"));
  FILE* writer = std::fopen((dir / "growing.jpg").c_str(), "ab");
  ASSERT_NE(writer, nullptr);
  std::atomic<bool> copying{true};
  std::thread appender([&] {
    while (copying) {
      std::fputc('y', writer);
      std::fflush(writer);
    }
  });
  os::CopyJob job;
  os::Error error;
  const bool written = WriteCopyOf(job, (dir / "growing.jpg").c_str(), (dir / "day").c_str(), &error);
  copying = false;
  appender.join();
  std::fclose(writer);
  EXPECT_FALSE(written);
#ifdef _WIN32
  EXPECT_EQ(error.kind(), os::ErrorKind::kOther);
#else
  EXPECT_EQ(error.kind(), os::ErrorKind::kSourceChanged);
#endif
  EXPECT_FALSE(job.Publish((dir / "day/photo.jpg").c_str()));
  EXPECT_FALSE(os::PathExists((dir / "day/photo.jpg").c_str()));
}

// Copies in flight are counted against the handle budget: each holds one
// handle until it is named (or, where its name is flushed through it, until
// that flush), and copies into one folder share one handle on it where
// names are put on disk through the folder (POSIX).
TEST_P(CopyJobTest, CountsTheHandlesCopiesHoldAndClosesEachOnceItIsNamed) {
#ifdef _WIN32
  const size_t kFolderHandles = 0;
#else
  const size_t kFolderHandles = 1;
#endif
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "src", "bytes"));
  ASSERT_TRUE(testing_support::MakeFolders(dir / "day"));
  const size_t before = os::CopyHandlesInUse();
  {
    os::CopyJob jobs[3];
    for (os::CopyJob& job : jobs) ASSERT_TRUE(WriteCopyOf(job, (dir / "src").c_str(), (dir / "day").c_str()));
    EXPECT_EQ(os::CopyHandlesInUse(), before + kFolderHandles + 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(jobs[i].Publish((dir / ("day/" + std::to_string(i))).c_str()));
    }
    EXPECT_EQ(os::CopyHandlesInUse(), before + kFolderHandles + (os::kNamesFlushedByTheirCopies ? 3 : 0));
    os::CopyJob* all[] = {&jobs[0], &jobs[1], &jobs[2]};
    EXPECT_TRUE(os::SyncCopies(all, 3));
    EXPECT_EQ(os::CopyHandlesInUse(), before + kFolderHandles);
  }
  EXPECT_EQ(os::CopyHandlesInUse(), before);
  EXPECT_GE(os::CopyHandleBudget(), 2u);
  for (int i = 0; i < 3; ++i) {
    std::string bytes;
    EXPECT_TRUE(ReadFile(dir / ("day/" + std::to_string(i)), &bytes));
    EXPECT_EQ(bytes, "bytes");
  }
}

INSTANTIATE_TEST_SUITE_P(TempFiles, CopyJobTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Named" : "Unnamed"; });

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// A copy begun under one test setting is never finished under another: the
// settings change only while no copy is in flight.
TEST(TestSettings, RefuseAChangeWhileACopyIsInFlight) {
  TempDir dir;
  const std::string source = dir / "day/src";
  ASSERT_TRUE(WriteFile(source, "bytes"));
  auto job = std::make_unique<os::CopyJob>();
  ASSERT_TRUE(WriteCopyOf(*job, source.c_str(), (dir / "day").c_str()));
  EXPECT_DEATH(UseNamedTempFilesOnly(true), "while a copy is in flight");
  job.reset();
  UseNamedTempFilesOnly(true);
  EXPECT_TRUE(os::CurrentTestSettings().namedTempFilesOnly);
  UseNamedTempFilesOnly(false);
}
#endif

TEST(FolderId, IsTheSameForEveryNameOfOneFolder) {
  TempDir dir;
  ASSERT_TRUE(testing_support::MakeFolders(dir / "a/b"));
  os::FolderId a, b, again;
  ASSERT_TRUE(os::GetFolderId((dir / "a").c_str(), &a));
  ASSERT_TRUE(os::GetFolderId((dir / "a/b").c_str(), &b));
  ASSERT_TRUE(os::GetFolderId((dir / "a/b/..").c_str(), &again));
  EXPECT_TRUE(a < b || b < a);
  EXPECT_FALSE(a < again || again < a);
  EXPECT_FALSE(os::GetFolderId((dir / "missing").c_str(), &a));
}
