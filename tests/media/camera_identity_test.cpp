// The camera a photo names, read from files ExifTool gave a make, a model
// and a serial number (and a HEIF heif-enc made of one), in both TIFF byte
// orders; files that name none give none.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "camera_identity.h"
#include "media_reading.h"
#include "media_source.h"

namespace {

using media::MediaKind;
using media_testing::Fixture;

media::CameraIdentity FromFixture(MediaKind kind, const std::string& name) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(Fixture(name).c_str(), "rb"), std::fclose);
  EXPECT_TRUE(file) << "missing fixture " << Fixture(name);
  if (!file) return {};
  media::FileMediaSource source(file.get());
  return media::ReadCameraIdentity(kind, source);
}

TEST(CameraIdentity, ReadsWhatTheFilesName) {
  struct Case {
    MediaKind kind;
    const char* file;
    const char* make;
    const char* model;
    const char* serial;
  };
  const Case cases[] = {
      {MediaKind::kJpeg, "camera.jpg", "NIKON CORPORATION", "NIKON D750", "4012345"},
      {MediaKind::kHeif, "camera.heic", "NIKON CORPORATION", "NIKON D750", "4012345"},
      {MediaKind::kTiff, "camera-mm.tif", "Canon", "Canon EOS 80D", ""},
      {MediaKind::kJpeg, "photo.jpg", "", "", ""},
      {MediaKind::kJpeg, "plain.jpg", "", "", ""},
      {MediaKind::kHeif, "photo.heic", "", "", ""},
      // Kinds it does not read name no camera, whatever they hold.
      {MediaKind::kVideo, "clip.mov", "", "", ""},
      {MediaKind::kPng, "photo.png", "", "", ""},
  };
  for (const Case& c : cases) {
    const media::CameraIdentity identity = FromFixture(c.kind, c.file);
    EXPECT_EQ(identity.make, c.make) << c.file;
    EXPECT_EQ(identity.model, c.model) << c.file;
    EXPECT_EQ(identity.serial, c.serial) << c.file;
    EXPECT_EQ(identity.Named(), c.make[0] != '\0') << c.file;
  }
}

TEST(CameraIdentity, TakesShortTextsFromTheEntryAndTrimsPadding) {
  // A TIFF whose IFD0 holds Make "Sony" inline (four bytes, no zero) and a
  // Model padded with blanks and zeros, little-endian.
  std::string tiff("II*\0\x08\0\0\0", 8);
  auto u16 = [&](unsigned v) {
    tiff += static_cast<char>(v & 0xFF);
    tiff += static_cast<char>(v >> 8);
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const std::string model("  ILCE-7M3  \0\0", 14);
  u16(2);  // entries
  u16(0x010F);
  u16(2);
  u32(4);
  tiff += "Sony";
  u16(0x0110);
  u16(2);
  u32(static_cast<unsigned>(model.size()));
  u32(8 + 2 + 2 * 12 + 4);  // behind the directory and its link
  u32(0);
  tiff += model;
  media::MemoryMediaSource source(tiff.data(), tiff.size());
  const media::CameraIdentity identity = media::ReadCameraIdentity(MediaKind::kTiff, source);
  EXPECT_EQ(identity.make, "Sony");
  EXPECT_EQ(identity.model, "ILCE-7M3");
  EXPECT_EQ(identity.serial, "");
}

}  // namespace
