// Paths in the Japanese ANSI code page (932), where the second byte of a
// double-byte character may be 0x5C, the byte of '\\'.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "exif_date.h"
#include "exif_date_at.h"
#include "jpeg_fixture.h"
#include "temp_dir.h"

namespace {

using testing_support::JoinPath;
using testing_support::MakePhoto;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::ExifDateAt;

const char kDate[] = "2024:01:02 03:04:05";

TEST(ExifDateCp932, TrailBytesAreNeitherSeparatorsNorPeriods) {
  ASSERT_EQ(GetACP(), 932u) << "needs the Japanese ANSI code page";

  const std::string hyo = "\x95\x5C";  // 表
  std::string longName;  // 83 of them: 166 bytes, the most a Linux name holds
  for (int i = 0; i < 83; ++i) longName += hyo;
  const struct {
    const char* what;
    std::string folder;
    std::string name;
    bool dated;
  } cases[] = {
      {"folder named with a 0x5C trail byte", hyo, "photo.jpg", true},
      {"folder ending in one, katakana", "\x83\x5C\x83\x74\x83\x67", "x.JPEG", true},  // ソフト
      {"name ending in one, inside a folder x.jpg", "x.jpg", "photo" + hyo, false},
      // Taken for separators, its trail bytes would make the folder part
      // 260 bytes or longer and so the extension empty.
      {"long name of them in a deep folder", std::string(90, 'a'), longName + ".jpg", true},
  };

  TempDir dir;
  for (const auto& c : cases) {
    std::string folder = dir / c.folder;
    // Made directly: the helpers' folder maker splits at every 0x5C byte.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << c.what;
    std::string path = JoinPath(folder, c.name);
    ASSERT_TRUE(WriteFile(path, MakePhoto(kDate))) << c.what;
    ASSERT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << c.what;

    const CExifDate date = ExifDateAt(path.c_str());
    EXPECT_EQ(date.m_bFound, c.dated) << c.what;
    if (c.dated) {
      EXPECT_STREQ(date.m_szDate, kDate) << c.what;
    }
  }
}

}  // namespace
