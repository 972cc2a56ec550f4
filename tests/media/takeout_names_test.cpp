// Which Takeout JSON of a folder belongs to which photo or video: every
// form of the name Takeout writes, and the matches that must not be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "takeout_names.h"

namespace {

using media::TakeoutMatchOutcome;

// 41 characters, and names that Takeout cuts to the same 46.
const std::string k41 = "Screenshot_20200827-231612_Chrome_ab.jpeg";
// These two names are 51 characters long and differ only in the 47th, the digit, so their first 46
// are the same.
const std::string kLong = "Screenshot_20200827-231612_Some_Long_App_Name_1.jpg";
const std::string kLongOther = "Screenshot_20200827-231612_Some_Long_App_Name_2.jpg";

// Before ".json" a name may have 46 characters, and the supplemental suffix is cut to what is
// left. "PXL_20230101_101010123.jpg" has 26 and the full suffix 22, together 48, so the suffix
// loses its last two letters. "IMG_1234.jpg" with the suffix has only 34, so a shortened suffix
// must not match it. A duplicate's "(1)" moves from the stem to the end of the JSON's name, and a
// JSON without that counter belongs to another file.
TEST(TakeoutNames, EachMediaFileFindsTheJsonTakeoutNamedForIt) {
  struct Case {
    const char* what;
    std::string media;
    std::vector<std::string> folder;
    TakeoutMatchOutcome outcome;
    std::string json;
    bool throughOriginal;
  } const kCases[] = {
      {"NAME.json", "IMG-20170203-WA0026.jpg", {"IMG-20170203-WA0026.jpg.json", "IMG-20170203-WA0027.jpg.json"},
       TakeoutMatchOutcome::kFound, "IMG-20170203-WA0026.jpg.json", false},
      {"any letter case", "IMG_0001.JPG", {"img_0001.jpg.JSON"}, TakeoutMatchOutcome::kFound, "img_0001.jpg.JSON",
       false},
      {"supplemental, whole", "IMG_1234.jpg", {"IMG_1234.jpg.supplemental-metadata.json"},
       TakeoutMatchOutcome::kFound, "IMG_1234.jpg.supplemental-metadata.json", false},
      {"supplemental, cut by one", "PXL_20230101_101010123.jpg", {"PXL_20230101_101010123.jpg.supplemental-metada.json"},
       TakeoutMatchOutcome::kFound, "PXL_20230101_101010123.jpg.supplemental-metada.json", false},
      {"supplemental, cut to one letter", k41.substr(0, 40) + ".jpg", {k41.substr(0, 40) + ".jpg.s.json"},
       TakeoutMatchOutcome::kFound, k41.substr(0, 40) + ".jpg.s.json", false},
      {"supplemental, cut to its period", k41.substr(0, 41) + ".jpg", {k41.substr(0, 41) + ".jpg..json"},
       TakeoutMatchOutcome::kFound, k41.substr(0, 41) + ".jpg..json", false},
      {"a cut short form of another length is not it", "IMG_1234.jpg", {"IMG_1234.jpg.supplemental-met.json"},
       TakeoutMatchOutcome::kNone, "", false},
      {"NAME itself cut at 46", kLong, {kLong.substr(0, 46) + ".json"}, TakeoutMatchOutcome::kFound,
       kLong.substr(0, 46) + ".json", false},
      {"a duplicate's counter behind the extension", "IMG_1234(1).jpg",
       {"IMG_1234.jpg.json", "IMG_1234.jpg(1).json"}, TakeoutMatchOutcome::kFound, "IMG_1234.jpg(1).json", false},
      {"a duplicate's counter behind the supplemental suffix", "IMG_1234(2).jpg",
       {"IMG_1234.jpg.supplemental-metadata.json", "IMG_1234.jpg.supplemental-metadata(2).json"},
       TakeoutMatchOutcome::kFound, "IMG_1234.jpg.supplemental-metadata(2).json", false},
      {"a duplicate never takes the first one's", "IMG_1234(1).jpg", {"IMG_1234.jpg.json"},
       TakeoutMatchOutcome::kNone, "", false},
      {"an edited copy takes its original's", "IMG_1234-edited.jpg", {"IMG_1234.jpg", "IMG_1234.jpg.json"},
       TakeoutMatchOutcome::kFound, "IMG_1234.jpg.json", true},
      {"an edited copy's own comes first", "IMG_1234-edited.jpg", {"IMG_1234.jpg.json", "IMG_1234-edited.jpg.json"},
       TakeoutMatchOutcome::kFound, "IMG_1234-edited.jpg.json", false},
      {"no extension in the JSON's name", "Peanut Butter Balls.jpg",
       {"Peanut Butter Balls.supplemental-metadata.json"}, TakeoutMatchOutcome::kFound,
       "Peanut Butter Balls.supplemental-metadata.json", false},
      {"another file's JSON", "IMG_0002.jpg", {"IMG_0001.jpg.json", "IMG_0002.jpg.xmp"}, TakeoutMatchOutcome::kNone,
       "", false},
      {"a JSON of another kind's name", "IMG_0003.jpg", {"IMG_0003.mp4.json"}, TakeoutMatchOutcome::kNone, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The media name is given apart from the folder's list, so most cases list only the JSON
    // files.
    const media::TakeoutMatch match = media::MatchTakeoutJson(c.media, c.folder);
    EXPECT_EQ(match.outcome, c.outcome);
    EXPECT_EQ(match.json, c.json);
    // Set only when an edited copy was matched by way of the unedited name. A JSON of the copy's
    // own takes precedence and leaves it false.
    EXPECT_EQ(match.throughOriginal, c.throughOriginal);
  }
}

// MatchTakeoutFolder sees the whole folder and can notice two files claiming one JSON, where it
// gives the JSON to neither. An edited copy is no rival to its unedited file, so both find the
// same JSON, but if that JSON is already disputed, the copy is shared too. A name with its
// extension settles the matter: "IMG_6.HEIC.json" belongs to the photo, and the video gets none.
TEST(TakeoutNames, TwoMediaFilesLeadingToOneJsonNeitherTakeIt) {
  struct Case {
    const char* what;
    std::vector<std::string> folder;
    std::vector<TakeoutMatchOutcome> outcomes;  // of each name, in order
  } const kCases[] = {
      {"names alike in their first 46 characters", {kLong, kLongOther, kLong.substr(0, 46) + ".json"},
       {TakeoutMatchOutcome::kShared, TakeoutMatchOutcome::kShared, TakeoutMatchOutcome::kNone}},
      {"a photo and a video of one stem, the JSON without extension",
       {"IMG_7.HEIC", "IMG_7.MOV", "IMG_7.json"},
       {TakeoutMatchOutcome::kShared, TakeoutMatchOutcome::kShared, TakeoutMatchOutcome::kNone}},
      {"names that differ in letter case alone", {"IMG_8.jpg", "img_8.JPG", "IMG_8.jpg.json"},
       {TakeoutMatchOutcome::kShared, TakeoutMatchOutcome::kShared, TakeoutMatchOutcome::kNone}},
      {"an original and its edited copy share it", {"IMG_9.jpg", "IMG_9-edited.jpg", "IMG_9.jpg.json"},
       {TakeoutMatchOutcome::kFound, TakeoutMatchOutcome::kFound, TakeoutMatchOutcome::kNone}},
      {"an edited copy of a JSON two own takes none", {"IMG_7.HEIC", "IMG_7.MOV", "IMG_7-edited.HEIC", "IMG_7.json"},
       {TakeoutMatchOutcome::kShared, TakeoutMatchOutcome::kShared, TakeoutMatchOutcome::kShared,
        TakeoutMatchOutcome::kNone}},
      {"a photo whose own JSON names its extension is not shared", {"IMG_6.HEIC", "IMG_6.MOV", "IMG_6.HEIC.json"},
       {TakeoutMatchOutcome::kFound, TakeoutMatchOutcome::kNone, TakeoutMatchOutcome::kNone}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<media::TakeoutMatch> matches = media::MatchTakeoutFolder(c.folder);
    // There is one match for each name in the folder, in the same order, and JSON files get kNone.
    // The loop indexes three lists together, so a different count must stop the test first.
    ASSERT_EQ(matches.size(), c.folder.size());
    for (size_t i = 0; i < matches.size(); ++i) {
      SCOPED_TRACE(c.folder[i]);
      EXPECT_EQ(matches[i].outcome, c.outcomes[i]);
      if (c.outcomes[i] == TakeoutMatchOutcome::kShared) {
        // A shared outcome has to say which files are in dispute.
        EXPECT_FALSE(matches[i].sharers.empty());
      }
    }
  }
}

TEST(TakeoutNames, TheNamesToLookForAreFewAndSayWhenAnotherFileMayShareThem) {
  const std::vector<media::TakeoutJsonName> plain = media::TakeoutJsonNames("IMG_1234.jpg");
  // Both of the first two entries are read below, so there must be at least that many.
  ASSERT_GE(plain.size(), 2u);
  // The order matters as well: the plain form comes before the supplemental one. Neither is cut
  // for this short name, so no other file can lead to them.
  EXPECT_EQ(plain[0].name, "IMG_1234.jpg.json");
  EXPECT_FALSE(plain[0].mayBeShared);
  EXPECT_EQ(plain[1].name, "IMG_1234.jpg.supplemental-metadata.json");
  EXPECT_FALSE(plain[1].mayBeShared);
  for (const media::TakeoutJsonName& name : media::TakeoutJsonNames(kLong)) {
    // This name is longer than 46 characters, so each form is cut and could equally come from a
    // name that differs further on.
    EXPECT_TRUE(name.mayBeShared) << name.name;
    // 46 characters and the five of ".json" make 51. The name is plain ASCII, so its size in bytes
    // is also its number of characters.
    EXPECT_LE(name.name.size(), 51u) << name.name;
  }
  // Cut by characters, never inside one: "é" is two bytes in UTF-8.
  std::string accented;
  for (int i = 0; i < 30; ++i) accented += "\xC3\xA9";
  accented += ".jpg";
  const std::vector<media::TakeoutJsonName> cut = media::TakeoutJsonNames(accented);
  ASSERT_FALSE(cut.empty());
  // The name has 34 characters but 64 bytes. Counted in bytes it would be over 46 and cut; counted
  // in characters it stays whole.
  EXPECT_EQ(cut[0].name, accented + ".json");
  // 34 of the 46 characters are used, which leaves 12 for the suffix: its period and the eleven
  // letters of "supplementa".
  EXPECT_EQ(cut[1].name, accented + ".supplementa.json");
}

}  // namespace
