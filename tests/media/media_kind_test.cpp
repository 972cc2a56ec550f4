// Which extensions are which kind, and the names that hold a capture date.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_name.h"
#include "media_kind.h"
#include "name_date.h"

namespace {

using media::FindMediaType;
using media::MediaKind;
using media::NameDateOutcome;

TEST(MediaKind, ExtensionsInAnyCaseGiveTheirKindAndArchiveExtension) {
  struct Case {
    const char* extension;
    MediaKind kind;
    const char* archive;
  } const kCases[] = {
      {".jpg", MediaKind::kJpeg, ".jpg"},   {".Jpg", MediaKind::kJpeg, ".jpg"},   {".JPEG", MediaKind::kJpeg, ".jpg"},
      {".jpe", MediaKind::kJpeg, ".jpg"},   {".JFIF", MediaKind::kJpeg, ".jpg"},  {".HEIC", MediaKind::kHeif, ".heic"},
      {".heif", MediaKind::kHeif, ".heic"}, {".hif", MediaKind::kHeif, ".heic"},  {".AVIF", MediaKind::kHeif, ".avif"},
      {".png", MediaKind::kPng, ".png"},    {".TIFF", MediaKind::kTiff, ".tif"},  {".tif", MediaKind::kTiff, ".tif"},
      {".DNG", MediaKind::kTiff, ".dng"},   {".nef", MediaKind::kTiff, ".nef"},   {".NRW", MediaKind::kTiff, ".nrw"},
      {".arw", MediaKind::kTiff, ".arw"},   {".SR2", MediaKind::kTiff, ".sr2"},   {".Cr2", MediaKind::kTiff, ".cr2"},
      {".rw2", MediaKind::kTiff, ".rw2"},   {".ORF", MediaKind::kTiff, ".orf"},   {".pef", MediaKind::kTiff, ".pef"},
      {".srw", MediaKind::kTiff, ".srw"},   {".CR3", MediaKind::kCr3, ".cr3"},    {".mp4", MediaKind::kVideo, ".mp4"},
      {".MOV", MediaKind::kVideo, ".mov"},  {".m4v", MediaKind::kVideo, ".mp4"},  {".3GP", MediaKind::kVideo, ".3gp"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.extension);
    const media::MediaType* type = FindMediaType(c.extension);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, c.kind);
    EXPECT_STREQ(type->archiveExtension, c.archive);
  }
  for (const char* other : {"", ".", ".txt", ".jpgx", ".jp", "jpg", ".mp", ".heics", ".raw", ".jpg.bak"}) {
    EXPECT_EQ(FindMediaType(other), nullptr) << other;
  }
}

TEST(MediaKind, EveryArchiveExtensionIsLowerCaseAndListed) {
  int count = 0;
  const media::MediaType* types = media::MediaTypes(&count);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(types[i].extension);
    const media::MediaType* archived = FindMediaType(types[i].archiveExtension);
    ASSERT_NE(archived, nullptr);
    EXPECT_EQ(archived->kind, types[i].kind);
    EXPECT_STREQ(archived->archiveExtension, types[i].archiveExtension);
    for (const char* p = types[i].archiveExtension; *p; ++p) EXPECT_FALSE(*p >= 'A' && *p <= 'Z');
  }
}

TEST(NameDate, NamesGiveTheirDateAndTime) {
  struct Case {
    const char* name;
    NameDateOutcome outcome;
    const char* text;
  } const kCases[] = {
      {"IMG_20200827_231612.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"VID_20191220_170832.mp4", NameDateOutcome::kDateTime, "2019:12:20 17:08:32"},
      {"PXL_20231224_101010123.jpg", NameDateOutcome::kDateTime, "2023:12:24 10:10:10"},
      {"PXL_20231224_101010123.MP.jpg", NameDateOutcome::kDateTime, "2023:12:24 10:10:10"},
      {"20200827_231612.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"20200827231612.png", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"2020-08-27 23.16.12.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"2020-08-27_23-16-12.heic", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"Screenshot_20200827-231612.png", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"Screenshot_20200827-231612_Chrome.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"signal-2020-08-27-231612.jpg", NameDateOutcome::kDateTime, "2020:08:27 23:16:12"},
      {"IMG-20191006-WA0002.jpg", NameDateOutcome::kDateOnly, "2019:10:06"},
      {"2020-08-27.jpg", NameDateOutcome::kDateOnly, "2020:08:27"},
      {"IMG_20200827_2316.jpg", NameDateOutcome::kDateOnly, "2020:08:27"},
      {"IMG_20200827_2516120.jpg", NameDateOutcome::kDateOnly, "2020:08:27"},
      {"IMG_20200827_256612.jpg", NameDateOutcome::kDateOnly, "2020:08:27"},
      {"IMG_1234.jpg", NameDateOutcome::kNone, ""},
      {"DSC0120200827.jpg", NameDateOutcome::kNone, ""},
      {"IMG_20201327_231612.jpg", NameDateOutcome::kNone, ""},
      {"IMG_20200800_231612.jpg", NameDateOutcome::kNone, ""},
      {"31129999_000000.jpg", NameDateOutcome::kNone, ""},
      {"", NameDateOutcome::kNone, ""},
      {"2020082", NameDateOutcome::kNone, ""},
      {"2020-08-2", NameDateOutcome::kNone, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    media::NameDate date = media::ParseNameDate(c.name);
    EXPECT_EQ(date.outcome, c.outcome);
    EXPECT_STREQ(date.text, c.text);
    if (c.outcome == NameDateOutcome::kDateTime) {
      CaptureTime time;
      EXPECT_EQ(ReadCaptureTime(date.text, &time), CaptureField::kNone);
    }
  }
}

}  // namespace
