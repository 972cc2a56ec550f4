/*
 * Finds where the TIFF data lies for the kind (the whole file, or a range inside a HEIF or JPEG),
 * then walks its directories there. What can't be found or read leaves its texts empty, so the
 * answer may be partial and no error is told.
 */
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

CameraIdentity WalkIdentity(BlockReader& reader, uint64_t start, uint64_t length) {
  CameraIdentity identity;
  TiffDirectories tiff(reader, start, length);
  uint32_t ifd0 = 0;
  size_t count = 0;
  // Both calls answer true on failure, which ends the walk with nothing named.
  if (tiff.ReadHeader(&ifd0) || tiff.ReadDirectory(ifd0, &count)) return identity;
  identity.make = tiff.AsciiText(tiff.FindEntry(count, kTagMake), kMaxText);
  identity.model = tiff.AsciiText(tiff.FindEntry(count, kTagModel), kMaxText);
  const unsigned char* exif = tiff.FindEntry(count, kTagExifIfd);
  // A TIFF entry's value begins at byte 8, behind tag, type and count. The read resets count to
  // the Exif directory's, so make and model are taken before it.
  if (exif && !tiff.ReadDirectory(tiff.U32(exif + 8), &count)) {
    identity.serial = tiff.AsciiText(tiff.FindEntry(count, kTagBodySerialNumber), kMaxText);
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
