// Which files the window's rules pass over that zorvane-file's rules date:
// a real window drop over a folder of JPEG layouts and names, each report
// asked in turn.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dated_by_every_kind.h"
#include "filing.h"
#include "jpeg_fixture.h"
#include "media_fixture.h"
#include "test_archive.h"

using testing_support::BuildJpegFile;
using testing_support::BuildTiff;
using testing_support::JoinPath;
using testing_support::JpegSegment;
using testing_support::TestArchive;
using testing_support::TiffRecipe;
using testing_support::WriteFile;

namespace {

// A whole JPEG, its EXIF segment first, dated date by DateTimeOriginal.
std::string Photo(const std::string& date) {
  TiffRecipe recipe;
  recipe.original = date;
  return BuildJpegFile({}, BuildTiff(recipe));
}

struct Answers {
  std::map<std::string, bool> dated;  // by file name
};

void Ask(const FilingReport& report, void* context) {
  std::string path = report.path;
  static_cast<Answers*>(context)->dated[path.substr(path.find_last_of("/\\") + 1)] = DatedByEveryKind(report);
}

}  // namespace

TEST(DatedByEveryKind, CountsTheJpegsTheWindowPassesOverThatZorvaneFileDates) {
  const std::string kJfif = JpegSegment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  const std::string kXmp = JpegSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41));
  TiffRecipe digitizedOnly;
  digitizedOnly.original = "";
  digitizedOnly.digitized = "2013:07:05 09:08:07";
  struct Case {
    std::string name;
    std::string bytes;
    bool dated;
  };
  const std::vector<Case> cases = {
      {"filed.jpg", Photo("2013:07:05 09:08:07"), false},  // the window files it
      // The EXIF record behind another segment, as editors write it.
      {"jfif-exif.jpg", BuildJpegFile({kJfif}, BuildTiff(TiffRecipe())), true},
      {"xmp-exif.JPG", BuildJpegFile({kXmp}, BuildTiff(TiffRecipe())), true},
      // DateTimeDigitized only: the window reads DateTimeOriginal alone.
      {"digitized.jpg", BuildJpegFile({}, BuildTiff(digitizedOnly)), true},
      // JPEG names the window does not take.
      {"photo.jpe", Photo("2014:01:02 03:04:05"), true},
      {"photo.Jpg", Photo("2014:01:02 03:04:06"), true},
      {"photo.jfif", BuildJpegFile({kJfif}, BuildTiff(TiffRecipe())), true},
      // A JPEG under another kind's name, which zorvane-file reads as what it is.
      {"photo.png", Photo("2014:01:02 03:04:08"), true},
      // No JPEG: the window's count is of JPEGs.
      {"photo.tif", BuildTiff(TiffRecipe()), false},
      // Neither files these.
      {"photo.txt", Photo("2014:01:02 03:04:07"), false},
      {"plain.jpg", BuildJpegFile({kJfif}, ""), false},
      {"old.jpg", Photo("1949:12:31 23:59:59"), false},
      {"notes.jpe", "not a photo", false},
  };
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  for (const Case& c : cases) ASSERT_TRUE(WriteFile(JoinPath(drop, c.name), c.bytes));

  Answers answers;
  DropSettings settings;  // the window's rules
  settings.observer = &Ask;
  settings.observerContext = &answers;
  {
    ScopedDrop scope(settings);
    for (const Case& c : cases) {
      std::string path = JoinPath(drop, c.name);
      FilePhoto(path.c_str());
    }
  }
  ASSERT_EQ(answers.dated.size(), cases.size());
  for (const Case& c : cases) EXPECT_EQ(answers.dated[c.name], c.dated) << c.name;
  EXPECT_EQ(archive.CountFiles(), 1u);
}
