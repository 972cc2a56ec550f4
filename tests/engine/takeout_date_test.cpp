// A Takeout JSON found beside a file through the seam and read whole: its
// time, and each reason it gives none; and the check --verify makes of one.
#include <gtest/gtest.h>

#include <string>

#include "local_time.h"
#include "takeout_date.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

const char kTaken[] = R"({"creationTime": {"timestamp": "1600000000"}, "photoTakenTime": {"timestamp": "1486139025"}})";

TEST(TakeoutDate, TheJsonBesideAFileGivesItsTimeOrSaysWhyNot) {
  // 46 characters: names that differ behind them lead to one JSON.
  const std::string shared = "Holiday in the mountains with the whole family";
  char taken[20];
  ASSERT_TRUE(media::FormatLocalTime(1486139025, taken));
  struct Case {
    const char* what;
    std::string media;
    std::string json;   // the JSON's name; none when empty
    std::string bytes;  // its bytes
    bool found;
    std::string told;   // words of why not
  } const kCases[] = {
      {"NAME.json", "a.jpg", "a.jpg.json", kTaken, true, ""},
      {"supplemental, cut short", "PXL_20230101_101010123.jpg", "PXL_20230101_101010123.jpg.supplemental-metada.json",
       kTaken, true, ""},
      {"no JSON", "b.jpg", "", "", false, ""},
      {"a JSON that does not parse", "c.jpg", "c.jpg.json", "{\"photoTakenTime\": ", false, "does not parse"},
      {"the upload time alone", "d.jpg", "d.jpg.json", R"({"creationTime": {"timestamp": "1600000000"}})", false,
       "no photoTakenTime"},
      {"a folder of the JSON's name", "e.jpg", "e.jpg.json/", "", false, ""},
      {"one JSON for two files", shared + "1.jpg", shared + ".json", kTaken, false, "neither takes it"},
  };
  TempDir dir;
  // The other file of the shared JSON.
  ASSERT_TRUE(WriteFile(dir / (shared + "2.jpg"), "x"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFile(dir / c.media, "x"));
    if (!c.json.empty() && c.json.back() == '/') {
      ASSERT_TRUE(testing_support::MakeFolders(dir / c.json.substr(0, c.json.size() - 1)));
    } else if (!c.json.empty()) {
      ASSERT_TRUE(WriteFile(dir / c.json, c.bytes));
    }
    const TakeoutDate date = ReadTakeoutDate((dir / c.media).c_str());
    EXPECT_EQ(date.found, c.found) << date.told;
    if (c.found) {
      EXPECT_STREQ(date.text, taken);
    }
    EXPECT_NE(date.told.find(c.told), std::string::npos) << date.told;
  }
}

TEST(TakeoutDate, TheCheckTellsAJsonThatDoesNotParse) {
  TempDir dir;
  struct Case {
    const char* bytes;
    bool parses;
  } const kCases[] = {
      {kTaken, true},
      {R"({"title": "no time at all"})", true},
      {"", false},
      {"<x:xmpmeta/>", false},
      {R"({"a": [1, 2})", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_TRUE(WriteFile(dir / "a.jpg.json", c.bytes));
    std::string problem;
    EXPECT_EQ(TakeoutJsonParses((dir / "a.jpg.json").c_str(), &problem), c.parses);
    EXPECT_EQ(problem.empty(), c.parses) << problem;
  }
  std::string problem;
  EXPECT_FALSE(TakeoutJsonParses((dir / "missing.json").c_str(), &problem));
  EXPECT_FALSE(problem.empty());
}

}  // namespace
