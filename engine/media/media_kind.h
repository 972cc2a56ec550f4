// Which kind of media a file is, by its name's extension in any letter case,
// and the one lower-case extension its copy in the archive gets.
#pragma once

namespace media {

// One value per reader: a kind is what its bytes are read as.
enum class MediaKind { kNone, kJpeg, kHeif, kPng, kTiff, kCr3, kVideo, kRaf, kMrw, kX3f, kWebp, kAvi, kMpegTs };

// "jpeg", "heif", "png", "tiff", "cr3", "video", "raf", "mrw", "x3f",
// "webp", "avi", "mpeg-ts"; "" for kNone.
const char* MediaKindName(MediaKind kind);

// True for the kinds that hold a video: ISO movies, AVI, MPEG transport
// streams.
bool IsVideoKind(MediaKind kind);

struct MediaType {
  const char* extension;         // as listed: lower case, with its period
  MediaKind kind;
  const char* archiveExtension;  // what the archive's copy is named with
};

// The type of a file whose extension (with its leading period, as
// ansi_path::Extension gives it) is extension, matched in any letter case;
// nullptr for every extension not listed.
const MediaType* FindMediaType(const char* extension);

// True when extension (with its period) is, byte for byte, the extension
// the archive gives the copies of some type: ".jpg", ".heic", ".tif", ...
bool IsArchiveExtension(const char* extension);

// Every listed type, for documentation and tests; count set to how many.
const MediaType* MediaTypes(int* count);

}  // namespace media
