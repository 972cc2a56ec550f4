#include "camera_identity.h"

#include <cstdint>

#include "block_reader.h"
#include "heif_exif.h"
#include "jpeg_exif_segment.h"
#include "tiff_walk.h"

namespace media {

namespace {

constexpr uint16_t kTagMake = 0x010F;
constexpr uint16_t kTagModel = 0x0110;
constexpr uint16_t kTagBodySerialNumber = 0xA431;
constexpr uint32_t kMaxText = kMaxCameraText;

std::string Trimmed(const char* text, size_t size) {
  size_t end = 0;
  for (size_t i = 0; i < size && text[i] != '\0'; ++i) end = i + 1;
  std::string value(text, end);
  const size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

// An ASCII entry's text: in the entry itself when it holds four bytes or
// fewer, else where its value field points.
std::string AsciiValue(TiffDirectories& tiff, const unsigned char* entry) {
  if (!entry || tiff.U16(entry + 2) != 2) return "";
  uint32_t count = tiff.U32(entry + 4);
  if (count > kMaxText) count = kMaxText;
  char text[kMaxText];
  if (count <= 4) return Trimmed(reinterpret_cast<const char*>(entry + 8), count);
  if (!tiff.Read(tiff.U32(entry + 8), text, count)) return "";
  return Trimmed(text, count);
}

CameraIdentity WalkIdentity(BlockReader& reader, uint64_t start, uint64_t length) {
  CameraIdentity identity;
  TiffDirectories tiff(reader, start, length);
  uint32_t ifd0 = 0;
  size_t count = 0;
  if (tiff.ReadHeader(&ifd0) || tiff.ReadDirectory(ifd0, &count)) return identity;
  identity.make = AsciiValue(tiff, tiff.FindEntry(count, kTagMake));
  identity.model = AsciiValue(tiff, tiff.FindEntry(count, kTagModel));
  const unsigned char* exif = tiff.FindEntry(count, kTagExifIfd);
  if (exif && !tiff.ReadDirectory(tiff.U32(exif + 8), &count)) {
    identity.serial = AsciiValue(tiff, tiff.FindEntry(count, kTagBodySerialNumber));
  }
  return identity;
}

}  // namespace

CameraIdentity ReadCameraIdentity(MediaKind kind, MediaSource& source) {
  BlockReader reader(source);
  if (kind == MediaKind::kTiff) return WalkIdentity(reader, 0, reader.Size());
  if (kind == MediaKind::kHeif) {
    uint64_t start = 0, length = 0;
    return FindHeifExif(reader, &start, &length).Found() ? WalkIdentity(reader, start, length) : CameraIdentity{};
  }
  if (kind != MediaKind::kJpeg) return CameraIdentity{};
  const JpegExifSegment exif = FindJpegExifSegment(reader, 0, reader.Size());
  if (exif.outcome != JpegExifOutcome::kFound) return CameraIdentity{};
  return WalkIdentity(reader, exif.offset, exif.length);
}

}  // namespace media
