// The number a shot takes in its second, over a real archive: a shot of
// one and of several, a file held already under another number, a burst;
// and the batch's naming, which may lower a copy's number or find its
// photo held meanwhile.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "archive_name.h"
#include "drop_session.h"
#include "os.h"
#include "shot_number.h"
#include "test_archive.h"

namespace {

using namespace testing_support;

// The second of the tests' photos, testing_support::kDate.
CaptureTime Second() {
  CaptureTime t;
  char date[20] = {};
  std::snprintf(date, sizeof date, "%s", kDate);
  EXPECT_EQ(ReadCaptureTime(date, &t), CaptureField::kNone);
  return t;
}

// A file's bytes: larger than any name reservation, which a short file
// could be taken for.
std::string Bytes(const char* what) { return std::string(what) + std::string(256, '.'); }

// The archive name of number with extension, below the root.
std::string NameAt(int number, const std::string& extension) {
  char name[64];
  std::snprintf(name, sizeof name, "2013/07/05/20130705-090807-%02d%s", number, extension.c_str());
  return name;
}

// A file of the shot: its extension, its bytes, and whether it is a media
// file (a companion is opened only when its name is looked at).
struct ShotFile {
  std::string extension;
  std::string bytes;
  bool media = true;
};

struct ChoiceCase {
  const char* what;
  std::map<std::string, std::string> archive;  // name below the root -> bytes
  std::vector<ShotFile> shot;                  // the main file first
  int number;
  bool mainHeld;
  std::vector<int> numberOf;
  bool anyNumber = false;  // zorvane-file's DropSettings::heldUnderAnyNumber; unset, the window's rules
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }

class ShotNumberTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ShotNumberTest, ChoosesTheLowestNumberEveryNameFits) {
  const ChoiceCase& c = GetParam();
  TestArchive archive;
  for (const auto& file : c.archive) ASSERT_TRUE(WriteFile(archive.At(file.first), Bytes(file.second.c_str())));
  std::vector<std::string> paths;
  std::vector<std::unique_ptr<os::SourceFile>> sources;
  for (size_t i = 0; i < c.shot.size(); ++i) {
    paths.push_back(archive.Source("file" + std::to_string(i) + c.shot[i].extension, Bytes(c.shot[i].bytes.c_str())));
  }
  std::vector<ShotName> names;
  for (size_t i = 0; i < c.shot.size(); ++i) {
    sources.emplace_back(new os::SourceFile);
    if (c.shot[i].media) {
      ASSERT_TRUE(sources.back()->Open(paths[i].c_str()));
    }
    names.push_back(ShotName{c.shot[i].extension, paths[i].c_str(), c.shot[i].media ? sources.back().get() : nullptr,
                             c.shot[i].media});
  }
  DropSettings settings;
  settings.heldUnderAnyNumber = c.anyNumber;
  DropSession drop{settings};
  const ShotNumber choice = ChooseShotNumber(drop, Second(), names);
  ASSERT_EQ(choice.found, ShotNumber::Found::kNumber);
  EXPECT_EQ(choice.number, c.number);
  EXPECT_EQ(choice.mainHeld, c.mainHeld);
  std::vector<int> expected = c.numberOf.empty() ? std::vector<int>(c.shot.size(), c.number) : c.numberOf;
  EXPECT_EQ(choice.numberOf, expected);
}

const ChoiceCase kChoices[] = {
    {"a shot of one, into an empty second", {}, {{".jpg", "A"}}, 0, false, {}},
    {"a shot of one takes the first free number, whatever later ones hold",
     {{NameAt(1, ".jpg"), "A"}}, {{".jpg", "A"}}, 0, false, {}},
    {"a shot of one held under a number stays there",
     {{NameAt(0, ".jpg"), "B"}, {NameAt(1, ".jpg"), "A"}}, {{".jpg", "A"}}, 1, true, {}},
    {"a burst: the third photo of a second, after two others",
     {{NameAt(0, ".jpg"), "B"}, {NameAt(1, ".jpg"), "C"}}, {{".jpg", "A"}}, 2, false, {}},
    {"a shot of two passes a number its movie's name holds another file at",
     {{NameAt(0, ".mov"), "other movie"}}, {{".jpg", "A"}, {".mov", "M"}}, 1, false, {}},
    {"a shot of two whose movie's name holds the same movie fits there",
     {{NameAt(0, ".mov"), "M"}}, {{".jpg", "A"}, {".mov", "M"}}, 0, false, {}},
    {"a companion whose name holds another file moves the shot on",
     {{NameAt(0, ".jpg.xmp"), "other sidecar"}}, {{".jpg", "A"}, {".jpg.xmp", "X", false}}, 1, false, {}},
    {"a movie held under a lower number stays held there; the shot takes the first number that fits",
     {{NameAt(0, ".jpg"), "B"}, {NameAt(0, ".mov"), "M"}}, {{".jpg", "A"}, {".mov", "M"}}, 1, false, {1, 0}},
    {"a movie held under a higher number takes the whole shot there when its photo's name is free",
     {{NameAt(1, ".mov"), "other movie"}, {NameAt(2, ".mov"), "M"}}, {{".jpg", "A"}, {".mov", "M"}}, 2, false,
     {2, 2}},
    {"a main file held keeps the shot at its number, whatever its movie finds",
     {{NameAt(0, ".jpg"), "A"}, {NameAt(3, ".mov"), "M"}}, {{".jpg", "A"}, {".mov", "M"}}, 0, true, {}},
    // Held under any number of the second, as zorvane-file holds a file.
    {"any number: a shot of one held above a free number stays there",
     {{NameAt(1, ".jpg"), "A"}}, {{".jpg", "A"}}, 1, true, {}, true},
    {"any number: held above free numbers and another photo",
     {{NameAt(1, ".jpg"), "B"}, {NameAt(3, ".jpg"), "A"}}, {{".jpg", "A"}}, 3, true, {}, true},
    {"any number: a photo held nowhere takes the first free number",
     {{NameAt(1, ".jpg"), "B"}, {NameAt(2, ".mov"), "A"}}, {{".jpg", "A"}}, 0, false, {}, true},
    {"any number: held twice, the lowest holds it",
     {{NameAt(2, ".jpg"), "A"}, {NameAt(4, ".jpg"), "A"}}, {{".jpg", "A"}}, 2, true, {}, true},
    {"any number: a movie held above a free number takes the shot there",
     {{NameAt(2, ".mov"), "M"}}, {{".jpg", "A"}, {".mov", "M"}}, 2, false, {2, 2}, true},
    {"the window's rules: a movie held above a free number is not looked for",
     {{NameAt(2, ".mov"), "M"}}, {{".jpg", "A"}, {".mov", "M"}}, 0, false, {0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Shots, ShotNumberTest, testing::ValuesIn(kChoices));

// The batch names a copy that keeps no number of its own at the lowest
// number found free (or holding its photo) when it is named.
struct NamingCase {
  const char* what;
  bool keepsNumber;
  std::map<std::string, std::string> meanwhile;  // put in the archive after the copy was written
  FilingOutcome outcome;
  const char* archiveName;                       // where the report says the photo is, below the root
};

void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.what; }

class BatchNamingTest : public testing::TestWithParam<NamingCase> {};

TEST_P(BatchNamingTest, NamesTheCopyWhereTheNumberIsFreeNow) {
  const NamingCase& c = GetParam();
  TestArchive archive;
  ASSERT_TRUE(WriteFile(archive.At(NameAt(0, ".jpg")), Bytes("B")));
  ASSERT_TRUE(WriteFile(archive.At(NameAt(1, ".jpg")), Bytes("C")));
  const std::string source = archive.Source("photo.jpg", Bytes("A"));
  os::SourceFile open;
  ASSERT_TRUE(open.Open(source.c_str()));
  DropSession drop{archive.Settings()};
  char folder[kPathBufferSize];
  FilingFailure failure;
  ASSERT_TRUE(drop.PrepareDayFolder(Second(), folder, &failure));
  const NumberedName name{folder, Second(), 2, ".jpg"};
  char dest[kPathBufferSize];
  ASSERT_TRUE(name.ArchivePath(dest));
  CopyTicket ticket;
  ASSERT_TRUE(drop.Copy(source.c_str(), open, name, dest, c.keepsNumber, &ticket, &failure));
  Decision copied(FilingOutcome::kCopied, FilingReason::kNone, "", dest);
  copied.path = source;
  copied.copy = ticket;
  drop.Report(copied);
  for (const auto& file : c.meanwhile) {
    if (file.second.empty()) {
      ASSERT_EQ(std::remove(archive.At(file.first).c_str()), 0);
    } else {
      ASSERT_TRUE(WriteFile(archive.At(file.first), Bytes(file.second.c_str())));
    }
  }
  EXPECT_TRUE(archive.filed.empty()) << "reported before its copy was on disk";
  drop.FlushAndNameLastBatch();
  ASSERT_EQ(archive.filed.size(), 1u);
  EXPECT_EQ(archive.filed[0].outcome, c.outcome);
  EXPECT_EQ(archive.filed[0].archivePath, archive.At(c.archiveName));
  EXPECT_EQ(Contents(archive.At(c.archiveName)), Bytes(c.outcome == FilingOutcome::kFailed ? "D" : "A"));
}

const NamingCase kNamings[] = {
    {"at its own number, nothing lower being free", false, {}, FilingOutcome::kCopied, "2013/07/05/20130705-090807-02.jpg"},
    {"at a lower number freed meanwhile", false, {{NameAt(1, ".jpg"), ""}}, FilingOutcome::kCopied,
     "2013/07/05/20130705-090807-01.jpg"},
    {"a shot's file at its own number, even with a lower one freed", true, {{NameAt(1, ".jpg"), ""}},
     FilingOutcome::kCopied, "2013/07/05/20130705-090807-02.jpg"},
    {"held already, another run having filed the photo lower meanwhile", false, {{NameAt(1, ".jpg"), "A"}},
     FilingOutcome::kAlreadyHeld, "2013/07/05/20130705-090807-01.jpg"},
    {"held already, another run having filed the photo under its name meanwhile", true,
     {{NameAt(2, ".jpg"), "A"}}, FilingOutcome::kAlreadyHeld, "2013/07/05/20130705-090807-02.jpg"},
    {"failed, another file having taken its name meanwhile", true, {{NameAt(2, ".jpg"), "D"}},
     FilingOutcome::kFailed, "2013/07/05/20130705-090807-02.jpg"},
};

INSTANTIATE_TEST_SUITE_P(Copies, BatchNamingTest, testing::ValuesIn(kNamings));

}  // namespace
