// The shots of a folder made out from names and capture times: which file
// each companion goes with, which names are orphans, which media files pair,
// and the companions' archive names read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion_kind.h"
#include "shot_grouping.h"

namespace {

// What a name of a folder became: "media", "orphan", "alone", or the name
// of the media file it goes with and its archive tail behind the base.
std::vector<std::string> Uses(const std::vector<std::string>& names) {
  // The whole list is planned in one call because what a name becomes depends on its neighbours:
  // IMG_7.AAE is an orphan beside IMG_7.MOV but would find an owner beside a still.
  const FolderPlan plan = PlanFolder(names);
  std::vector<std::string> uses;
  // The result is built by position, one word or phrase for each planned file, so the tables below
  // rely on plan.files keeping the order of the names handed in.
  for (const FolderPlan::File& file : plan.files) {
    switch (file.use) {
      case FolderPlan::Use::kMedia: uses.push_back("media"); break;
      case FolderPlan::Use::kOrphan: uses.push_back("orphan"); break;
      case FolderPlan::Use::kAlone: uses.push_back("alone"); break;
      // A JSON that several media files lead to belongs to none of them, so it gets a word of its
      // own and no owner is read for it.
      case FolderPlan::Use::kSharedJson: uses.push_back("shared"); break;
      case FolderPlan::Use::kCompanion:
        // The owner is an index that serves both names and plan.files, which is why the two must
        // run in step. The tail needs the owner's type, because a companion's own name may not
        // tell the extension: clip.json beside clip.mp4 gives "clip.mp4 takeout-json .mp4.json",
        // where ".mp4" comes from the owner alone. The extension is the archive's spelling, so
        // a.ARW.pp3 ends as ".arw.pp3".
        uses.push_back(names[file.owner] + " " + CompanionKindName(file.reading.kind) + " " +
                       CompanionArchiveTail(file.reading, plan.files[file.owner].type->archiveExtension));
        break;
    }
  }
  return uses;
}

// Entry i of uses is what is expected for entry i of names, so the two lists must be equally long;
// a row with one entry too few fails the comparison.
struct FolderCase {
  const char* what;
  std::vector<std::string> names;
  std::vector<std::string> uses;
};

TEST(ShotGrouping, CompanionsFindTheirOwnersByTheTable) {
  // Many rows hold a name that can be read in two ways, to pin which reading wins. IMG_01.JPG.xmp
  // could be version 01 of IMG.JPG, but the file IMG_01.JPG is there and takes it. In the row cut
  // at 51, the shared stem has 46 characters and ".json" adds 5, so the final 1 or 2 of the
  // photos' names is lost and both lead to the same JSON. A counter also moves: IMG_1(1).jpg is
  // matched by a JSON that carries "(1)" behind "supplemental-metadata".
  const FolderCase cases[] = {
      {"both XMP schemes and darktable's versions",
       {"IMG_0002.CR2", "img_0002.cr2.XMP", "IMG_0002.xmp", "IMG_0002_01.CR2.xmp", "IMG_0002_12.cr2.xmp"},
       {"media", "IMG_0002.CR2 xmp .cr2.xmp", "IMG_0002.CR2 xmp .xmp", "IMG_0002.CR2 xmp _01.cr2.xmp",
        "IMG_0002.CR2 xmp _12.cr2.xmp"}},
      {"a media file whose own name ends in a version takes its XMP before a version does",
       {"IMG_01.JPG", "IMG.JPG", "IMG_01.JPG.xmp"}, {"media", "media", "IMG_01.JPG xmp .jpg.xmp"}},
      {"X.xmp goes with a RAW before a still of its stem",
       {"DSC_1.JPG", "DSC_1.NEF", "DSC_1.xmp"}, {"media", "media", "DSC_1.NEF xmp .xmp"}},
      {"Apple's edits and the original's",
       {"IMG_1234.HEIC", "IMG_1234.AAE", "IMG_O1234.AAE", "IMG_1234.MOV"},
       {"media", "IMG_1234.HEIC aae .aae", "IMG_1234.HEIC aae _o.aae", "media"}},
      {"an AAE goes with a still, never a movie", {"IMG_7.MOV", "IMG_7.AAE"}, {"media", "orphan"}},
      {"an iPhone's edited copies and their edits go with the original of their role",
       {"IMG_0020.HEIC", "IMG_E0020.HEIC", "IMG_0020.MOV", "IMG_E0020.MOV", "IMG_E0020.AAE"},
       {"media", "IMG_0020.HEIC edit _e.heic", "media", "IMG_0020.MOV edit _e.mov", "IMG_0020.HEIC aae _e.aae"}},
      {"an edited copy whose original is of no role it fits files alone",
       {"IMG_0021.HEIC", "IMG_E0021.MOV", "IMG_E0022.JPG"}, {"media", "alone", "media"}},
      {"a camera's voice memo goes with its photo, never alone", {"IMG_0013.JPG", "IMG_0013.WAV", "memo.WAV"},
       {"media", "IMG_0013.JPG wav .wav", "orphan"}},
      {"a GoPro folder", {"GX010123.MP4", "GL010123.LRV", "GX010123.THM", "GH020123.MP4", "GL020123.LRV"},
       {"media", "GX010123.MP4 lrv .lrv", "GX010123.MP4 thm .thm", "media", "GH020123.MP4 lrv .lrv"}},
      {"a drone's pair", {"DJI_0001.MP4", "DJI_0001.SRT", "DJI_0001.LRF"},
       {"media", "DJI_0001.MP4 srt .srt", "DJI_0001.MP4 lrv .lrf"}},
      {"a camera's video and thumbnail", {"MVI_0004.MP4", "MVI_0004.THM"}, {"media", "MVI_0004.MP4 thm .thm"}},
      {"a thumbnail goes with a video, never a still", {"MVI_9.JPG", "MVI_9.THM"}, {"media", "orphan"}},
      {"RawTherapee's profile", {"a.ARW", "a.ARW.pp3"}, {"media", "a.ARW pp3 .arw.pp3"}},
      {"a Takeout JSON beside its photo, and one beside nothing",
       {"IMG-20170203-WA0026.jpg", "IMG-20170203-WA0026.jpg.json", "print-subscriptions.json"},
       {"media", "IMG-20170203-WA0026.jpg takeout-json .jpg.json", "alone"}},
      {"Takeout's name forms: supplemental, cut short, a duplicate's counter, no extension",
       {"IMG_1.jpg", "IMG_1.jpg.supplemental-metadata.json", "IMG_1(1).jpg", "IMG_1.jpg.supplemental-metadata(1).json",
        "PXL_20230101_101010123.jpg", "PXL_20230101_101010123.jpg.supplemental-metada.json", "clip.mp4",
        "clip.json"},
       {"media", "IMG_1.jpg takeout-json .jpg.json", "media", "IMG_1(1).jpg takeout-json .jpg.json", "media",
        "PXL_20230101_101010123.jpg takeout-json .jpg.json", "media", "clip.mp4 takeout-json .mp4.json"}},
      {"a name cut at 51: two photos lead to one JSON, which neither takes",
       {"Holiday in the mountains with the whole family1.jpg", "Holiday in the mountains with the whole family2.jpg",
        "Holiday in the mountains with the whole family.json"},
       {"media", "media", "shared"}},
      {"a photo and a video of one stem lead to a JSON without extension",
       {"IMG_5.HEIC", "IMG_5.json", "IMG_5.MP4"}, {"media", "shared", "media"}},
      {"an edited copy: the JSON goes with its original, whatever the order",
       {"trip-edited.jpg", "trip.jpg.json", "trip.jpg"}, {"media", "trip.jpg takeout-json .jpg.json", "media"}},
      {"an edited copy without its original files the JSON itself",
       {"solo-edited.jpg", "solo.jpg.json"}, {"media", "solo-edited.jpg takeout-json .jpg.json"}},
      {"orphans and files of no shot", {"lonely.xmp", "x.CR2.xmp", "notes.txt", "GL99.LRV"},
       {"orphan", "orphan", "alone", "orphan"}},
  };
  // Each folder is planned by itself, so rows can reuse a stem such as IMG_1 without touching one
  // another.
  for (const FolderCase& c : cases) {
    EXPECT_EQ(Uses(c.names), c.uses) << c.what;
  }
}

TEST(ShotGrouping, AnOrphanSaysWhichNamesWereLookedFor) {
  // None of the three names is a media file, so no owner can be found and each entry has to
  // explain itself.
  const FolderPlan plan = PlanFolder({"IMG_O0001.AAE", "GL010123.LRV", "IMG_5_01.CR2.xmp"});
  // The name is tried as it stands first, and then with the "O" taken out, which is how an
  // original's AAE finds its still.
  EXPECT_EQ(plan.files[0].lookedFor, "a still IMG_O0001.*, a still IMG_0001.*");
  // The GL of a low-resolution video is tried as it stands and then replaced by GX and by GH, so
  // GL010123 can find GX010123.MP4 or GH010123.MP4.
  EXPECT_EQ(plan.files[1].lookedFor, "a video GL010123.*, a video GX010123.*, a video GH010123.*");
  // The text keeps the order of the readings: the full name before the ".xmp", then the same
  // without the version "_01", and last the whole of IMG_5_01.CR2 taken as a stem with any
  // extension.
  EXPECT_EQ(plan.files[2].lookedFor, "IMG_5_01.CR2, IMG_5.CR2, IMG_5_01.CR2.*");
}

// Dating and ownership are separate answers: one JSON is filed with a single media file, yet it
// may date an edited copy too.
TEST(ShotGrouping, EachMediaFileKnowsTheTakeoutJsonItIsDatedBy) {
  const std::vector<std::string> names = {"trip-edited.jpg", "trip.jpg.json", "trip.jpg", "a1.jpg", "a1.json",
                                          "a1.mp4", "plain.jpg"};
  const FolderPlan plan = PlanFolder(names);
  // The file field is an index into names, and it is used for the plan's entry as well as for the
  // failure message. throughOriginal tells a JSON reached by way of the original's name from one
  // that is the file's own.
  struct Expected {
    size_t file;
    media::TakeoutMatchOutcome outcome;
    const char* json;
    bool throughOriginal;
  };
  // trip-edited.jpg has no JSON under its own name, so "-edited" is dropped and trip.jpg.json is
  // found through the original; trip.jpg finds the same JSON directly. a1.jpg and a1.mp4 both lead
  // to a1.json, and the match still names that JSON although neither file gets it. Indexes 1 and 4
  // are the JSONs themselves and are left out.
  const Expected cases[] = {
      {0, media::TakeoutMatchOutcome::kFound, "trip.jpg.json", true},
      {2, media::TakeoutMatchOutcome::kFound, "trip.jpg.json", false},
      {3, media::TakeoutMatchOutcome::kShared, "a1.json", false},
      {5, media::TakeoutMatchOutcome::kShared, "a1.json", false},
      {6, media::TakeoutMatchOutcome::kNone, "", false},
  };
  for (const Expected& c : cases) {
    const media::TakeoutMatch& match = plan.files[c.file].takeout;
    EXPECT_EQ(match.outcome, c.outcome) << names[c.file];
    EXPECT_EQ(match.json, c.json) << names[c.file];
    EXPECT_EQ(match.throughOriginal, c.throughOriginal) << names[c.file];
  }
  // The sharers are kept on the JSON's own entry, not on the media files', and they come in the
  // order of the folder's names.
  EXPECT_EQ(plan.files[4].takeout.sharers, (std::vector<std::string>{"a1.jpg", "a1.mp4"}));
}

// A group only gathers candidates by name; whether its members really are one shot is decided
// later from times and identifiers, by FormShots.
TEST(ShotGrouping, MediaFilesThatMayPairShareAGroup) {
  const FolderPlan plan = PlanFolder({"IMG_1.HEIC", "IMG_1_HEVC.MOV", "IMG_1.MOV", "PXL_2.RAW-01.COVER.jpg",
                                      "PXL_2.RAW-02.ORIGINAL.dng", "IMG_1_HEVC.JPG", "img_1.cr2"});
  // The count is asserted, not just expected, because the lines below index the groups and would
  // read past the end if there were fewer.
  ASSERT_EQ(plan.groups.size(), 3u);
  // Letter case does not separate stems, so img_1.cr2 at index 6 joins IMG_1.HEIC, and
  // IMG_1_HEVC.MOV joins once its suffix is dropped. Members are in ascending order of index, and
  // the groups in the order of their first member.
  EXPECT_EQ(plan.groups[0], (std::vector<size_t>{0, 1, 2, 6}));
  EXPECT_EQ(plan.groups[1], (std::vector<size_t>{3, 4}));
  EXPECT_EQ(plan.groups[2], (std::vector<size_t>{5}));  // only a movie drops "_HEVC"
}

// The identifier is handed over by address, and null stands for a file that has none. The strings
// must outlive the facts made from them, as the locals of the test below do.
MediaFacts Dated(size_t file, MediaRole role, int64_t seconds, const std::string* id = nullptr) {
  return MediaFacts{file, role, true, seconds, id};
}

// The 0 is only a filler: the false before it says that there is no capture time, so the file must
// not be taken for one captured at second 0.
MediaFacts Undated(size_t file, MediaRole role) { return MediaFacts{file, role, false, 0, nullptr}; }

// Each inner list of shots is one shot, given by file numbers with the leading file first, so {1,
// 0} means that file 1 leads although it came second in the group.
struct ShotCase {
  const char* what;
  std::vector<MediaFacts> group;
  std::vector<std::vector<size_t>> shots;
};

TEST(ShotGrouping, PairsAreMadeOnCaptureTimesAndIdentifiers) {
  // Equal text is held in two separate strings on purpose: a and a2 have different addresses, so
  // the rows that pair them pass only if identifiers are compared by content.
  const std::string a = "A-1";
  const std::string a2 = "A-1";
  const std::string b = "B-2";
  // The time rules differ by role. A RAW and a still need the same second, so 100 and 101 stay
  // apart, while a still and a movie may differ by 3 s either way. With stills at 100 and 104 and
  // a movie at 103, both are in reach, but 1 s beats 3 s and the movie joins file 1. Where both
  // sides carry an identifier it overrides the times: 60 s apart still pairs when they are equal,
  // and 0 s apart does not when they differ.
  const ShotCase cases[] = {
      {"a RAW and its JPEG of one second: the RAW leads", {Dated(0, MediaRole::kStill, 100), Dated(1, MediaRole::kRaw, 100)},
       {{1, 0}}},
      {"a RAW and a JPEG a second apart are two shots", {Dated(0, MediaRole::kRaw, 100), Dated(1, MediaRole::kStill, 101)},
       {{0}, {1}}},
      {"a recycled counter months apart", {Dated(0, MediaRole::kRaw, 100), Dated(1, MediaRole::kStill, 100 + 90 * 86400)},
       {{0}, {1}}},
      {"a Live Photo within 3 s", {Dated(0, MediaRole::kStill, 100), Dated(1, MediaRole::kMovie, 103)}, {{0, 1}}},
      {"a movie before its still", {Dated(0, MediaRole::kMovie, 98), Dated(1, MediaRole::kStill, 100)}, {{1, 0}}},
      {"a still and a movie 10 s apart", {Dated(0, MediaRole::kStill, 100), Dated(1, MediaRole::kMovie, 110)},
       {{0}, {1}}},
      {"equal identifiers pair whatever the times",
       {Dated(0, MediaRole::kStill, 100, &a), Dated(1, MediaRole::kMovie, 160, &a2)}, {{0, 1}}},
      {"an identifier pairs a movie without a time", {Dated(0, MediaRole::kStill, 100, &a), {1, MediaRole::kMovie, false, 0, &a2}},
       {{0, 1}}},
      {"differing identifiers never pair", {Dated(0, MediaRole::kStill, 100, &a), Dated(1, MediaRole::kMovie, 100, &b)},
       {{0}, {1}}},
      {"one identifier alone: the times decide", {Dated(0, MediaRole::kStill, 100, &a), Dated(1, MediaRole::kMovie, 102)},
       {{0, 1}}},
      {"a movie joins the nearer of two stills",
       {Dated(0, MediaRole::kStill, 100), Dated(1, MediaRole::kStill, 104), Dated(2, MediaRole::kMovie, 103)},
       {{0}, {1, 2}}},
      {"one movie to a still", {Dated(0, MediaRole::kStill, 100), Dated(1, MediaRole::kMovie, 100), Dated(2, MediaRole::kMovie, 101)},
       {{0, 1}, {2}}},
      {"files without a time are shots of their own",
       {Undated(0, MediaRole::kRaw), Dated(1, MediaRole::kStill, 100), Undated(2, MediaRole::kMovie)},
       {{0}, {1}, {2}}},
      {"other kinds file alone", {Dated(0, MediaRole::kOther, 100), Dated(1, MediaRole::kStill, 100)}, {{0}, {1}}},
  };
  for (const ShotCase& c : cases) {
    // The comparison is exact, so it also fixes the order of the shots and of the files within
    // each shot, not just who is paired with whom.
    EXPECT_EQ(FormShots(c.group), c.shots) << c.what;
  }
}

TEST(CompanionNames, ArchiveNamesReadBackToTheirBase) {
  // For a row whose companion is false, only the refusal is checked; its base, kind and
  // ownerExtension are fillers.
  struct NameCase {
    const char* name;
    bool companion;
    const char* base;
    CompanionKind kind;
    const char* ownerExtension;
  };
  // ownerExtension is filled only where the name carries a media extension before the companion's
  // own, as in ".cr2.xmp". Version marks are read when they stand right before the last extension:
  // v2, v12 and v99 are accepted, while v1, v02 and a bare v are refused, and so is ".v2.cr2.xmp",
  // where the mark stands too early. The base has to be a possible date as well: 20201327 would be
  // month 13.
  const NameCase cases[] = {
      {"20200827-231612-00.cr2.xmp", true, "20200827-231612-00", CompanionKind::kXmp, ".cr2"},
      {"20200827-231612-00.xmp", true, "20200827-231612-00", CompanionKind::kXmp, ""},
      {"20200827-231612-00_01.cr2.xmp", true, "20200827-231612-00", CompanionKind::kXmp, ".cr2"},
      {"20200827-231612-100_o.aae", true, "20200827-231612-100", CompanionKind::kAae, ""},
      {"20200827-231612-00.aae", true, "20200827-231612-00", CompanionKind::kAae, ""},
      {"20200827-231612-00.thm", true, "20200827-231612-00", CompanionKind::kThm, ""},
      {"20200827-231612-00.lrv", true, "20200827-231612-00", CompanionKind::kLrv, ""},
      {"20200827-231612-00.lrf", true, "20200827-231612-00", CompanionKind::kLrv, ""},
      {"20200827-231612-00.srt", true, "20200827-231612-00", CompanionKind::kSrt, ""},
      {"20200827-231612-00.dng.pp3", true, "20200827-231612-00", CompanionKind::kPp3, ".dng"},
      {"20200827-231612-00.jpg.json", true, "20200827-231612-00", CompanionKind::kTakeoutJson, ".jpg"},
      {"20200827-231612-00_e.heic", true, "20200827-231612-00", CompanionKind::kEdit, ""},
      {"20200827-231612-00_e.mov", true, "20200827-231612-00", CompanionKind::kEdit, ""},
      {"20200827-231612-00_e.aae", true, "20200827-231612-00", CompanionKind::kAae, ""},
      {"20200827-231612-00.wav", true, "20200827-231612-00", CompanionKind::kWav, ""},
      // Later versions of an edit sidecar, beside its first.
      {"20200827-231612-00.cr2.v2.xmp", true, "20200827-231612-00", CompanionKind::kXmp, ".cr2"},
      {"20200827-231612-00.v12.xmp", true, "20200827-231612-00", CompanionKind::kXmp, ""},
      {"20200827-231612-00_01.cr2.v3.xmp", true, "20200827-231612-00", CompanionKind::kXmp, ".cr2"},
      {"20200827-231612-00_o.v2.aae", true, "20200827-231612-00", CompanionKind::kAae, ""},
      {"20200827-231612-00.dng.v99.pp3", true, "20200827-231612-00", CompanionKind::kPp3, ".dng"},
      {"20200827-231612-00.v2.srt", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00_e.v2.heic", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00.cr2.v1.xmp", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00.cr2.v02.xmp", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00.cr2.v.xmp", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00.v2.cr2.xmp", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00_e.txt", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00.jpg", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00.CR2.xmp", false, "", CompanionKind::kXmp, ""},  // the filing writes lower case
      {"20200827-231612-00.txt.xmp", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00_1.cr2.xmp", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00_01.xmp", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00.cr2.aae", false, "", CompanionKind::kXmp, ""},
      {"20200827-231612-00_o.xmp", false, "", CompanionKind::kXmp, ""},
      {"20201327-231612-00.xmp", false, "", CompanionKind::kXmp, ""},
      {"IMG_0002.xmp", false, "", CompanionKind::kXmp, ""},
  };
  for (const NameCase& c : cases) {
    // The outputs are made anew for each row, so a value left by an earlier name can't pass for
    // this one's answer.
    std::string base;
    std::string ownerExtension;
    CompanionKind kind = CompanionKind::kXmp;
    EXPECT_EQ(ParseCompanionArchiveName(c.name, &base, &kind, &ownerExtension), c.companion) << c.name;
    // What the outputs hold after a refusal is not part of what is tested, so the row ends here.
    if (!c.companion) continue;
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(ownerExtension, c.ownerExtension) << c.name;
  }
}

}  // namespace
