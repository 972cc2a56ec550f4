// The archive check on small real archives: what it tells of each file, and
// what it counts. The photos are built byte by byte; the movies are the real
// ones tests/media makes with ffmpeg and ExifTool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "archive_check.h"
#include "jpeg_fixture.h"
#include "media_fixture.h"
#include "temp_dir.h"

namespace {

using testing_support::JoinPath;
using testing_support::TempDir;

// Reads a media file from the folder that ZORVANE_MEDIA_FIXTURES names. getenv gives null when the
// variable is unset, so a folder name that tells the reason takes its place and the read fails.
// The failure is an EXPECT because an ASSERT can't stand in a function that returns a value; the
// caller goes on with whatever bytes holds.
std::string Fixture(const std::string& name) {
  const char* folder = std::getenv("ZORVANE_MEDIA_FIXTURES");
  std::string bytes;
  EXPECT_TRUE(testing_support::ReadFile(JoinPath(folder ? folder : "ZORVANE_MEDIA_FIXTURES-not-set", name), &bytes))
      << name;
  return bytes;
}

// A whole JPEG dated by its EXIF DateTimeOriginal; a different payload makes
// a different photo of the same second.
std::string Photo(const std::string& date, const std::string& payload = "") {
  testing_support::TiffRecipe recipe;
  recipe.original = date;
  // The added space keeps the segment's payload from being empty when the caller gives none.
  return testing_support::BuildJpegFile({}, testing_support::BuildTiff(recipe),
                                        {testing_support::JpegSegment(0xFE, payload + " ")});
}

// The bytes with the first date text from replaced by to.
std::string Redated(std::string bytes, const std::string& from, const std::string& to) {
  // Callers pass two dates of 19 characters each, so the file keeps its length and the offsets and
  // sizes inside it still hold. A date that isn't found fails the test and leaves the bytes as
  // they were.
  const size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

// A thumbnail that holds only a DateTimeDigitized.
std::string DigitizedOnly(const std::string& date) {
  testing_support::TiffRecipe recipe;
  recipe.original = "";
  recipe.digitized = date;
  return testing_support::BuildJpegFile({}, testing_support::BuildTiff(recipe));
}

// One finding, its path below the root with '/' between the parts.
struct Told {
  std::string path;
  ArchiveProblem problem;
  std::string detail;
};

struct Checked {
  std::vector<Told> told;
  ArchiveCheckTotals totals;
};

// What Listen gets through the check's untyped context. told is borrowed from the Checked that
// Check fills, and has to outlive the CheckArchive call.
struct Listening {
  std::string root;
  std::vector<Told>* told;
};

void Listen(const ArchiveFinding& finding, void* context) {
  Listening* listening = static_cast<Listening*>(context);
  std::string path = finding.path;
  // Drops the root and the separator after it, so "<root>/2024/notes.txt" becomes
  // "2024/notes.txt". A finding on the root itself would make substr throw, as the start would lie
  // past the end.
  path = path.substr(listening->root.size() + 1);
  // Windows separators become '/', so that one table of expected paths serves each platform.
  for (char& c : path) c = c == '\\' ? '/' : c;
  listening->told->push_back({path, finding.problem, finding.detail});
}

// Writes the files and empty folders into a fresh archive, runs the check over it and returns what
// Listen gathered. The archive goes away with dir on return; the result stays usable because Told
// holds its own strings.
Checked Check(const std::map<std::string, std::string>& files, const std::vector<std::string>& folders = {}) {
  TempDir dir;
  const std::string root = dir / "photo";
  EXPECT_TRUE(testing_support::MakeFolders(root));
  for (const auto& file : files) EXPECT_TRUE(testing_support::WriteFile(JoinPath(root, file.first), file.second));
  for (const std::string& folder : folders) EXPECT_TRUE(testing_support::MakeFolders(JoinPath(root, folder)));
  Checked checked;
  // The root here has to be the very text given to CheckArchive, since Listen cuts the paths by
  // its length.
  Listening listening{root, &checked.told};
  checked.totals = CheckArchive(root.c_str(), false, Listen, &listening);
  return checked;
}

const char kDay[] = "2024/01/02/";
const char kDate[] = "2024:01:02 03:04:05";
const char kLiveDay[] = "2021/03/04/";
const char kClipDay[] = "2020/08/27/";

// One archive and the findings expected of it, in the order the check tells them; the test
// compares them index by index.
struct Case {
  const char* title;
  std::map<std::string, std::string> files;
  std::vector<Told> told;  // the detail compared when not empty
};

TEST(ArchiveCheck, EachFileIsToldWhatIsWrongWithIt) {
  const std::string day = kDay, live = kLiveDay, clip = kClipDay;
  const std::string photo = Photo(kDate, "a");
  // Two seconds before the 05:06:07 that live.mov holds as its creation date: near enough for the
  // movie to go by its still's name.
  const std::string still = Photo("2021:03:04 05:06:05", "still");
  const std::string idStill = Fixture("live-still.jpg");
  const std::string thumbnail = Photo("2020:08:27 23:16:30", "thm");
  // The clip rows turn on its movie header's UTC time. The name 23:16:30 is 02:00:18 ahead of it,
  // which puts the header at 21:16:12. The name 23:16:12 is then exactly two hours ahead, a zone's
  // offset, and passes with no thumbnail. In the Live Photo rows a gap of two seconds passes and
  // one of ten doesn't, unless the content identifiers match; identifiers that differ undo the
  // pair even at two seconds. The last row also fixes the order: a day folder's findings come
  // before those of the year folder's own files.
  const std::vector<Case> cases = {
      {"a sound archive", {{day + "20240102-030405-00.jpg", photo}, {day + "20240102-030405-01.jpg", Photo(kDate, "b")}}, {}},
      {"a copy cut short", {{day + "20240102-030405-00.jpg", photo.substr(0, photo.size() - 2)}},
       {{day + "20240102-030405-00.jpg", ArchiveProblem::kCutShort, ""}}},
      {"an empty copy", {{day + "20240102-030405-00.jpg", ""}}, {{day + "20240102-030405-00.jpg", ArchiveProblem::kEmpty, ""}}},
      {"a copy left under its temporary name",
       {{day + "20240102-030405-00.jpg", photo}, {day + ".zorvane-host-1234-1700000000-5.tmp", photo}},
       {{day + ".zorvane-host-1234-1700000000-5.tmp", ArchiveProblem::kTemporaryFile, ""}}},
      {"the same bytes twice in one second", {{day + "20240102-030405-00.jpg", photo}, {day + "20240102-030405-01.jpg", photo}},
       {{day + "20240102-030405-01.jpg", ArchiveProblem::kDuplicate, ""}}},
      {"a photo in another day's folder", {{"2024/01/03/20240102-030405-00.jpg", photo}},
       {{"2024/01/03/20240102-030405-00.jpg", ArchiveProblem::kMisplaced, "belongs in 2024/01/02"}}},
      {"a name a second off its EXIF date", {{day + "20240102-030406-00.jpg", photo}},
       {{day + "20240102-030406-00.jpg", ArchiveProblem::kDateDiffers, "EXIF date 2024:01:02 03:04:05"}}},
      {"a Live Photo's movie named by its still two seconds before it",
       {{live + "20210304-050605-00.jpg", still}, {live + "20210304-050605-00.mov", Fixture("live.mov")}}, {}},
      {"a movie two seconds off its name, with no still",
       {{live + "20210304-050605-00.mov", Fixture("live.mov")}},
       {{live + "20210304-050605-00.mov", ArchiveProblem::kDateDiffers, "QuickTime creation date 2021:03:04 05:06:07"}}},
      {"a movie ten seconds from its still",
       {{live + "20210304-050557-00.jpg", Photo("2021:03:04 05:05:57", "still")},
        {live + "20210304-050557-00.mov", Fixture("live.mov")}},
       {{live + "20210304-050557-00.mov", ArchiveProblem::kDateDiffers, "QuickTime creation date 2021:03:04 05:06:07"}}},
      {"a Live Photo ten seconds apart, paired by its content identifier",
       {{live + "20210304-050617-00.jpg", Redated(idStill, "2021:03:04 05:06:07", "2021:03:04 05:06:17")},
        {live + "20210304-050617-00.mov", Fixture("live-id.mov")}}, {}},
      {"a Live Photo two seconds apart whose content identifiers differ",
       {{live + "20210304-050605-00.jpg", Redated(idStill, "2021:03:04 05:06:07", "2021:03:04 05:06:05")},
        {live + "20210304-050605-00.mov", Fixture("live-other-id.mov")}},
       {{live + "20210304-050605-00.mov", ArchiveProblem::kDateDiffers, "QuickTime creation date 2021:03:04 05:06:07"}}},
      {"a video named by its thumbnail's date",
       {{clip + "20200827-231630-00.mp4", Fixture("clip.mp4")}, {clip + "20200827-231630-00.thm", thumbnail}}, {}},
      {"a video off a quarter hour from its movie header, with no thumbnail",
       {{clip + "20200827-231630-00.mp4", Fixture("clip.mp4")}},
       {{clip + "20200827-231630-00.mp4", ArchiveProblem::kDateDiffers,
         "the name is +02:00:18 from its movie header's UTC time, no zone's offset"}}},
      {"a video whose thumbnail holds another date",
       {{clip + "20200827-231630-00.mp4", Fixture("clip.mp4")},
        {clip + "20200827-231630-00.thm", Photo("2020:08:27 23:16:31", "thm")}},
       {{clip + "20200827-231630-00.mp4", ArchiveProblem::kDateDiffers, ""}}},
      {"a video whose thumbnail holds its date only as digitized",
       {{clip + "20200827-231630-00.mp4", Fixture("clip.mp4")},
        {clip + "20200827-231630-00.thm", DigitizedOnly("2020:08:27 23:16:30")}},
       {{clip + "20200827-231630-00.mp4", ArchiveProblem::kDateDiffers, ""}}},
      {"a video named by its movie header's time in a zone's", {{clip + "20200827-231612-00.mp4", Fixture("clip.mp4")}}, {}},
      {"a sidecar of no photo", {{day + "20240102-030405-00.xmp", "<x:xmpmeta></x:xmpmeta>"}},
       {{day + "20240102-030405-00.xmp", ArchiveProblem::kOrphanCompanion, "no photo or video 20240102-030405-00.* beside it"}}},
      {"a sidecar that is no XML", {{day + "20240102-030405-00.jpg", photo}, {day + "20240102-030405-00.xmp", "not xml"}},
       {{day + "20240102-030405-00.xmp", ArchiveProblem::kNotXml, ""}}},
      {"what does not belong, and what systems leave",
       {{"2024/notes.txt", "x"}, {day + "holiday.jpg", photo}, {day + "Thumbs.db", "x"}},
       {{day + "Thumbs.db", ArchiveProblem::kSystemEntry, ""},
        {day + "holiday.jpg", ArchiveProblem::kStrayFile, ""},
        {"2024/notes.txt", ArchiveProblem::kStrayFile, "outside a day folder"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const Checked checked = Check(c.files);
    // Gathers the findings into one text, so that a wrong count shows which ones came rather than
    // two bare numbers.
    std::string all;
    for (const Told& told : checked.told) all += told.path + ": " + told.detail + "\n";
    EXPECT_EQ(checked.told.size(), c.told.size()) << all;
    // EXPECT lets the test go on, and with fewer findings than expected the loop below would index
    // past the end. The other cases still run.
    if (checked.told.size() != c.told.size()) continue;
    for (size_t i = 0; i < c.told.size(); ++i) {
      EXPECT_EQ(checked.told[i].path, c.told[i].path);
      EXPECT_EQ(checked.told[i].problem, c.told[i].problem) << checked.told[i].detail;
      if (!c.told[i].detail.empty()) {
        EXPECT_EQ(checked.told[i].detail, c.told[i].detail);
      }
    }
  }
}

// Checks the counts on an archive with one of each kind: a sound photo, its duplicate, a sidecar,
// a system file, a photo on a second day and a folder that is no day folder.
TEST(ArchiveCheck, TotalsCountFilesDayFoldersProblemsAndNotes) {
  const std::string day = kDay;
  const std::string photo = Photo(kDate, "a");
  const Checked checked = Check({{day + "20240102-030405-00.jpg", photo},
                                 {day + "20240102-030405-01.jpg", photo},
                                 {day + "20240102-030405-00.xmp", "<x:xmpmeta></x:xmpmeta>"},
                                 {day + "desktop.ini", "x"},
                                 {"2024/01/03/20240103-000000-00.jpg", Photo("2024:01:03 00:00:00")}},
                                {"misc"});
  // The duplicate is a problem, the stray folder another; the system's file a note.
  EXPECT_EQ(checked.totals.files, 4u);
  // 2024/01/02 and 2024/01/03; the folder misc is told as a problem but isn't counted here.
  EXPECT_EQ(checked.totals.dayFolders, 2u);
  // The four files counted above are the three photos and the sidecar; desktop.ini is left out of
  // them and shows up only among the notes.
  EXPECT_EQ(checked.totals.problems, 2u);
  EXPECT_EQ(checked.totals.notes, 1u);
}

}  // namespace
