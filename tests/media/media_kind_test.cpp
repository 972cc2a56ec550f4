// Which extensions are which kind, and under which extension each is archived.
#include <gtest/gtest.h>

#include "media_kind.h"

namespace {

using media::FindMediaType;
using media::MediaKind;

// The table pairs an extension in mixed letter case with its kind and with the extension it is
// archived under, and the two need not follow each other. HEIC and AVIF share kHeif but keep
// ".heic" and ".avif", while ".m4v" is archived as ".mp4".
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
    // An extension that is not found ends the test here, before the pointer is used below.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, c.kind);
    EXPECT_STREQ(type->archiveExtension, c.archive);
  }
  // Near misses must find nothing, so the lookup has to compare the whole extension with its
  // period: ".jp" is too short, ".jpgx" too long, and "jpg" lacks the period.
  for (const char* other : {"", ".", ".txt", ".jpgx", ".jp", "jpg", ".mp", ".heics", ".raw", ".jpg.bak"}) {
    EXPECT_EQ(FindMediaType(other), nullptr) << other;
  }
}

TEST(MediaKind, EveryArchiveExtensionIsLowerCaseAndListed) {
  int count = 0;
  const media::MediaType* types = media::MediaTypes(&count);
  // Without this, an empty table would pass, as the loop would check nothing.
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(types[i].extension);
    // Looking up an archive extension must lead back to itself with the same kind. ".jpeg" gives
    // ".jpg" and ".jpg" gives ".jpg" again, so archiving an archived name changes nothing.
    const media::MediaType* archived = FindMediaType(types[i].archiveExtension);
    ASSERT_NE(archived, nullptr);
    EXPECT_EQ(archived->kind, types[i].kind);
    EXPECT_STREQ(archived->archiveExtension, types[i].archiveExtension);
    for (const char* p = types[i].archiveExtension; *p; ++p) EXPECT_FALSE(*p >= 'A' && *p <= 'Z');
  }
}

}  // namespace
