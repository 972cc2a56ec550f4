// What a copy leaves while in progress, and how another run tells whether
// it is still in progress: temporary names that carry their maker, the
// clean-up that trusts them rather than a lock, and name reservations
// (read, waited on, reclaimed, never taken for a photo).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "os.h"
#include "seam_settings.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::UseHostName;
using testing_support::UseNameReservationsOnly;
using testing_support::WriteCopyOf;

namespace {

constexpr uint64_t kHour = 60 * 60;

uint64_t Now() { return static_cast<uint64_t>(std::time(nullptr)); }

std::set<std::string> Listing(const std::string& folder) {
  const std::vector<std::string> names = os::FolderNames(folder);
  return std::set<std::string>(names.begin(), names.end());
}

bool StopAtOnce() { return true; }

TEST(CopyTempName, CarriesItsMakerAndIsReadBack) {
  struct Case {
    const char* host;
    const char* hostRead;  // as the name holds it
  };
  const Case cases[] = {
      {"alpha", "alpha"},
      {"nas-01.local", "nas_01.local"},  // '-' parts the fields
      {"", "host"},
      {"a name with spaces and a very long tail", "a_name_with_spaces_and_a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const os::CopyOwner made{c.host, 4321, 1700000000};
    const std::string name = os::CopyTempName(made, 7);
    EXPECT_TRUE(os::IsCopyTempName(name.c_str())) << name;
    os::CopyOwner read;
    ASSERT_TRUE(os::ReadCopyTempName(name.c_str(), &read)) << name;
    EXPECT_EQ(read.host, c.hostRead);
    EXPECT_EQ(read.process, 4321u);
    EXPECT_EQ(read.made, 1700000000u);
  }
}

TEST(CopyTempName, GivesNoMakerForNamesWithoutOne) {
  const char* const names[] = {
      ".zorvane-4321-7.tmp",                     // the form before makers were named
      ".zorvane-claim+20160301-100001-00.jpg.tmp",  // a claim on a reservation
      ".zorvane-alpha-4321-1700000000-7.tmp.jpg",
      ".zorvane-alpha-43x1-1700000000-7.tmp",
      ".zorvane-alpha--1700000000-7.tmp",
      "zorvane-alpha-4321-1700000000-7.tmp",
  };
  for (const char* name : names) {
    os::CopyOwner owner;
    EXPECT_FALSE(os::ReadCopyTempName(name, &owner)) << name;
  }
}

TEST(CopyTempName, IsTheTestsHostWhereOneIsSet) {
  UseHostName("machine-b");
  const os::CopyOwner owner = os::ThisCopyOwner();
  UseHostName(nullptr);
  EXPECT_EQ(owner.host, "machine_b");
  EXPECT_NE(os::ThisCopyOwner().host, "machine_b");
}

// A file under an archive name is a reservation only when it can be
// nothing else: never a photo, however small.
TEST(NameReservation, IsToldFromAnyPhoto) {
  struct Case {
    const char* what;
    std::string bytes;
    bool reservation;
  };
  const Case cases[] = {
      {"empty: made, its text not yet written", "", true},
      {"zero bytes: its text lost in a cut", std::string(40, '\0'), true},
      {"a temporary's name", ".zorvane-alpha-4321-1700000000-7.tmp\n", true},
      {"its text cut short", ".zorv", true},
      {"a JPEG's start", "\xFF\xD8\xFF\xE1", false},
      {"other text", "hello", false},
      {"a temporary's name in a file too big to be one", ".zorvane-" + std::string(200, 'x'), false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "20160301-100001-00.jpg";
    ASSERT_TRUE(WriteFile(path, c.bytes));
    EXPECT_EQ(os::IsNameReservation(path.c_str()), c.reservation);
    EXPECT_EQ(os::LookAtArchiveName(path.c_str(), StopAtOnce) == os::NameState::kFile, !c.reservation);
  }
}

// Another machine's copy in progress: its reservation is passed over once
// the wait is given up, and left as it is.
TEST(NameReservation, OfALiveCopyElsewhereIsLeftAsItIs) {
  TempDir dir;
  const std::string path = dir / "20160301-100001-00.jpg";
  const std::string text = os::CopyTempName({"elsewhere", 1, Now()}, 1) + "\n";
  ASSERT_TRUE(WriteFile(path, text));
  EXPECT_EQ(os::LookAtArchiveName(path.c_str(), StopAtOnce), os::NameState::kReserved);
  EXPECT_EQ(Listing(dir / ""), std::set<std::string>{"20160301-100001-00.jpg"});
  std::string bytes;
  ASSERT_TRUE(ReadFile(path, &bytes));
  EXPECT_EQ(bytes, text);
}

#ifndef _WIN32

unsigned long GoneProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status;
  waitpid(child, &status, 0);
  return static_cast<unsigned long>(child);
}

void SetModified(const std::string& path, uint64_t when) {
  struct timespec times[2] = {{static_cast<time_t>(when), 0}, {static_cast<time_t>(when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(NameReservation, IsWaitedOnUntilItsCopyTakesIt) {
  TempDir dir;
  const std::string path = dir / "20160301-100001-00.jpg";
  EXPECT_EQ(os::LookAtArchiveName(path.c_str()), os::NameState::kFree);
  // A live copy's reservation: this very process's.
  ASSERT_TRUE(WriteFile(path, os::CopyTempName(os::ThisCopyOwner(), 1) + "\n"));
  const std::string photo = "\xFF\xD8" + std::string(4096, 'p');
  std::thread copy([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WriteFile(dir / "copy", photo);
    std::rename((dir / "copy").c_str(), path.c_str());
  });
  const os::NameState seen = os::LookAtArchiveName(path.c_str());
  copy.join();
  EXPECT_EQ(seen, os::NameState::kFile);
  std::string bytes;
  ASSERT_TRUE(ReadFile(path, &bytes));
  EXPECT_EQ(bytes, photo);
}

// A leftover is removed only when its maker is certainly gone: made on this
// machine by a process that has ended, or made long ago. Another machine's
// processes can't be asked, and locks don't reach there.
TEST(StaleCopies, AreJudgedByTheMakerTheirNameGives) {
  const std::string here = os::ThisCopyOwner().host;
  const unsigned long gone = GoneProcess();
  const unsigned long live = static_cast<unsigned long>(getppid());
  struct Case {
    const char* what;
    os::CopyOwner owner;
    bool removed;
  };
  const Case cases[] = {
      {"this machine, its process ended", {here, gone, Now()}, true},
      {"this machine, its process alive", {here, live, Now()}, false},
      {"another machine, a process id not running here", {"elsewhere", gone, Now()}, false},
      {"another machine, made an hour ago", {"elsewhere", gone, Now() - kHour}, false},
      {"another machine, made over a day ago", {"elsewhere", live, Now() - 25 * kHour}, true},
      {"this machine, alive, made over a day ago", {here, live, Now() - 25 * kHour}, true},
  };
  TempDir dir;
  const std::string day = dir / "day";
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    ASSERT_TRUE(WriteFile(day + "/" + os::CopyTempName(cases[i].owner, static_cast<unsigned long>(i)), "half"));
  }
  // Without a maker in its name, by its age alone.
  const std::string unowned = ".zorvane-4321-7.tmp";
  ASSERT_TRUE(WriteFile(day + "/" + unowned, "half"));
  os::RemoveStaleCopies(day.c_str());
  const std::set<std::string> left = Listing(day);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(left.count(os::CopyTempName(cases[i].owner, static_cast<unsigned long>(i))), cases[i].removed ? 0u : 1u);
  }
  EXPECT_EQ(left.count(unowned), 1u);
  EXPECT_EQ(left.size(), 4u) << "only the leftovers judged live are left, and nothing made meanwhile";
}

TEST(NameReservation, WhoseCopyIsGoneIsRemovedAndTheNameFree) {
  const std::string here = os::ThisCopyOwner().host;
  struct Case {
    const char* what;
    std::string text;
    uint64_t modified;  // 0: now
    os::NameState seen;
  };
  const Case cases[] = {
      {"this machine, its process ended", os::CopyTempName({here, GoneProcess(), Now()}, 1) + "\n", 0,
       os::NameState::kFree},
      {"another machine, made a day and more ago", os::CopyTempName({"elsewhere", 1, Now() - 25 * kHour}, 1), 0,
       os::NameState::kFree},
      {"empty, written a day and more ago", "", Now() - 25 * kHour, os::NameState::kFree},
      {"another machine, made now", os::CopyTempName({"elsewhere", 1, Now()}, 1), 0, os::NameState::kReserved},
      {"empty, written now", "", 0, os::NameState::kReserved},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "20160301-100001-00.jpg";
    ASSERT_TRUE(WriteFile(path, c.text));
    if (c.modified) SetModified(path, c.modified);
    EXPECT_EQ(os::LookAtArchiveName(path.c_str(), StopAtOnce), c.seen);
    EXPECT_EQ(Listing(dir / "").count("20160301-100001-00.jpg"), c.seen == os::NameState::kFree ? 0u : 1u);
    EXPECT_EQ(Listing(dir / "").size(), c.seen == os::NameState::kFree ? 0u : 1u) << "no claim left behind";
  }
}

// A copy renames its temporary to a claim naming the archive name before it
// reserves the name, and writes the claim's name into the reservation: the
// maker of a reservation is known from the moment it exists, by the claim
// the reservation names or, before its text is written, by the claims for
// its name. Only a maker certainly gone loses its reservation, and its
// claim is taken first, so that it can never rename a photo over it.
TEST(NameReservation, IsKnownByItsClaimFromTheMomentItExists) {
  const std::string here = os::ThisCopyOwner().host;
  const std::string name = "20160301-100001-00.jpg";
  // ".zorvane-<host>-<pid>-<made>-1+<name>.tmp"
  const auto claimOf = [&](const os::CopyOwner& owner) {
    std::string claim = os::CopyTempName(owner, 1);
    return claim.insert(claim.size() - std::string(".tmp").size(), "+" + name);
  };
  const os::CopyOwner elsewhere{"elsewhere", 1, Now()};
  const os::CopyOwner goneHere{here, GoneProcess(), Now()};
  const os::CopyOwner elsewhereLongAgo{"elsewhere", 1, Now() - 25 * kHour};
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> claims;  // made beside it
    os::NameState seen;
    std::set<std::string> left;
  };
  const Case cases[] = {
      {"naming a live claim elsewhere", claimOf(elsewhere) + "\n", {claimOf(elsewhere)}, os::NameState::kReserved,
       {name, claimOf(elsewhere)}},
      {"empty, a live claim elsewhere: made, its text not yet written", "", {claimOf(elsewhere)},
       os::NameState::kReserved, {name, claimOf(elsewhere)}},
      {"cut short, a live claim elsewhere", ".zorvane-", {claimOf(elsewhere)}, os::NameState::kReserved,
       {name, claimOf(elsewhere)}},
      {"empty, no claim: its maker not known", "", {}, os::NameState::kReserved, {name}},
      {"naming a claim that is gone: nothing can take it any more", claimOf(elsewhere) + "\n", {},
       os::NameState::kFree, {}},
      {"naming a claim of an ended process here", claimOf(goneHere) + "\n", {claimOf(goneHere)},
       os::NameState::kFree, {}},
      {"empty, the claim of an ended process here: killed before its text", "", {claimOf(goneHere)},
       os::NameState::kFree, {}},
      {"naming a claim elsewhere a day old", claimOf(elsewhereLongAgo) + "\n", {claimOf(elsewhereLongAgo)},
       os::NameState::kFree, {}},
      {"empty, a claim elsewhere a day old, the reservation new", "", {claimOf(elsewhereLongAgo)},
       os::NameState::kReserved, {name}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / name;
    ASSERT_TRUE(WriteFile(path, c.text));
    for (const std::string& claim : c.claims) ASSERT_TRUE(WriteFile(dir / claim, "\xFF\xD8 a photo's copy"));
    EXPECT_EQ(os::LookAtArchiveName(path.c_str(), StopAtOnce), c.seen);
    EXPECT_EQ(Listing(dir / ""), c.left);
  }
  os::TakeRemovedReservations();
}

// A reservation removed is said: the run's output has a line for it.
TEST(NameReservation, RemovedOnesAreToldOnce) {
  TempDir dir;
  const std::string path = dir / "20160301-100001-00.jpg";
  os::TakeRemovedReservations();
  ASSERT_TRUE(WriteFile(path, os::CopyTempName({os::ThisCopyOwner().host, GoneProcess(), Now()}, 1) + "\n"));
  EXPECT_EQ(os::LookAtArchiveName(path.c_str(), StopAtOnce), os::NameState::kFree);
  EXPECT_EQ(os::TakeRemovedReservations(), std::vector<std::string>{path});
  EXPECT_EQ(os::TakeRemovedReservations(), std::vector<std::string>{});
}

// Where the file system has neither hard links nor a rename that refuses
// to replace, the copy reserves its name and is renamed over its own
// reservation: nothing is replaced, and nothing is left but the photo.
TEST(NameReservation, NamesTheCopyWithoutReplacingAndLeavesNoReservation) {
  UseNameReservationsOnly(true);
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "src", "\xFF\xD8 the photo"));
  ASSERT_TRUE(WriteFile(dir / "day/held.jpg", "\xFF\xD8 another photo"));
  const std::string reserved = os::CopyTempName({"elsewhere", 1, Now()}, 1) + "\n";
  ASSERT_TRUE(WriteFile(dir / "day/reserved.jpg", reserved));
  struct Case {
    const char* name;
    os::ErrorKind failure;
    std::string after;
  };
  const Case cases[] = {
      {"free.jpg", os::ErrorKind::kNone, "\xFF\xD8 the photo"},
      {"held.jpg", os::ErrorKind::kExists, "\xFF\xD8 another photo"},
      {"reserved.jpg", os::ErrorKind::kExists, reserved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    os::CopyJob job;
    ASSERT_TRUE(WriteCopyOf(job, (dir / "src").c_str(), (dir / "day").c_str()));
    os::Error error;
    EXPECT_EQ(job.Publish((dir / ("day/" + std::string(c.name))).c_str(), nullptr, &error),
              c.failure == os::ErrorKind::kNone);
    EXPECT_EQ(error.kind(), c.failure);
    std::string bytes;
    ASSERT_TRUE(ReadFile(dir / ("day/" + std::string(c.name)), &bytes));
    EXPECT_EQ(bytes, c.after);
  }
  UseNameReservationsOnly(false);
  EXPECT_EQ(Listing(dir / "day"), (std::set<std::string>{"free.jpg", "held.jpg", "reserved.jpg"}));
}

#endif

}  // namespace
