// Which camera made a photo, as its EXIF says: Make and Model from its
// first directory, the body's serial number from its Exif directory. Read
// for JPEG, HEIF, TIFF and the TIFF-based RAW files; other kinds name no
// camera here.
#pragma once

#include <cstddef>
#include <string>

#include "media_kind.h"
#include "media_source.h"

namespace media {

// Longer texts are cut: no camera's name or serial comes near.
constexpr size_t kMaxCameraText = 64;

struct CameraIdentity {
  std::string make;    // trimmed of blanks and zero bytes; "" when not written
  std::string model;
  std::string serial;  // BodySerialNumber (0xA431)

  bool Named() const { return !make.empty() || !model.empty() || !serial.empty(); }
};

CameraIdentity ReadCameraIdentity(MediaKind kind, MediaSource& source);

}  // namespace media
