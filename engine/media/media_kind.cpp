#include "media_kind.h"

#include <cstring>

namespace media {

namespace {

// One archive extension per format, so that one photo under two spellings
// of its name is found held, not filed twice: every JPEG spelling is
// archived as .jpg, as the window has always done, HEIC's as .heic, both
// TIFF spellings as .tif and MPEG-4's as .mp4. Every other format keeps its
// own extension, which tells its readers (a RAW developer, a video player)
// what it is: AVIF is AV1, not HEVC, and a 3GP or a MOV is a format apart.
// An MPO is a JPEG with more images behind the first, kept whole under its
// own extension; AVCHD's .MTS and Blu-ray's .m2ts are one format, .mts.
constexpr MediaType kTypes[] = {
    {".jpg", MediaKind::kJpeg, ".jpg"},    {".jpeg", MediaKind::kJpeg, ".jpg"},
    {".jpe", MediaKind::kJpeg, ".jpg"},    {".jfif", MediaKind::kJpeg, ".jpg"},
    {".heic", MediaKind::kHeif, ".heic"},  {".heif", MediaKind::kHeif, ".heic"},
    {".hif", MediaKind::kHeif, ".heic"},    {".avif", MediaKind::kHeif, ".avif"},
    {".png", MediaKind::kPng, ".png"},     {".tif", MediaKind::kTiff, ".tif"},
    {".tiff", MediaKind::kTiff, ".tif"},   {".dng", MediaKind::kTiff, ".dng"},
    {".nef", MediaKind::kTiff, ".nef"},    {".nrw", MediaKind::kTiff, ".nrw"},
    {".arw", MediaKind::kTiff, ".arw"},    {".sr2", MediaKind::kTiff, ".sr2"},
    {".cr2", MediaKind::kTiff, ".cr2"},    {".rw2", MediaKind::kTiff, ".rw2"},
    {".orf", MediaKind::kTiff, ".orf"},    {".pef", MediaKind::kTiff, ".pef"},
    {".srw", MediaKind::kTiff, ".srw"},    {".cr3", MediaKind::kCr3, ".cr3"},
    {".mp4", MediaKind::kVideo, ".mp4"},   {".mov", MediaKind::kVideo, ".mov"},
    {".m4v", MediaKind::kVideo, ".mp4"},   {".3gp", MediaKind::kVideo, ".3gp"},
    {".3g2", MediaKind::kVideo, ".3g2"},   {".mpo", MediaKind::kJpeg, ".mpo"},
    {".iiq", MediaKind::kTiff, ".iiq"},    {".raf", MediaKind::kRaf, ".raf"},
    {".mrw", MediaKind::kMrw, ".mrw"},     {".x3f", MediaKind::kX3f, ".x3f"},
    {".webp", MediaKind::kWebp, ".webp"},  {".avi", MediaKind::kAvi, ".avi"},
    {".mts", MediaKind::kMpegTs, ".mts"},  {".m2ts", MediaKind::kMpegTs, ".mts"},
};

// ASCII letters only: a byte of a double-byte character is never folded.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const char* a, const char* listed) {
  for (; *a != '\0' && *listed != '\0'; ++a, ++listed) {
    if (Lower(*a) != *listed) return false;
  }
  return *a == *listed;
}

}  // namespace

const char* MediaKindName(MediaKind kind) {
  switch (kind) {
    case MediaKind::kJpeg: return "jpeg";
    case MediaKind::kHeif: return "heif";
    case MediaKind::kPng: return "png";
    case MediaKind::kTiff: return "tiff";
    case MediaKind::kCr3: return "cr3";
    case MediaKind::kVideo: return "video";
    case MediaKind::kRaf: return "raf";
    case MediaKind::kMrw: return "mrw";
    case MediaKind::kX3f: return "x3f";
    case MediaKind::kWebp: return "webp";
    case MediaKind::kAvi: return "avi";
    case MediaKind::kMpegTs: return "mpeg-ts";
    case MediaKind::kNone: break;
  }
  return "";
}

bool IsVideoKind(MediaKind kind) {
  return kind == MediaKind::kVideo || kind == MediaKind::kAvi || kind == MediaKind::kMpegTs;
}

const MediaType* FindMediaType(const char* extension) {
  for (const MediaType& type : kTypes) {
    if (SameIgnoringCase(extension, type.extension)) return &type;
  }
  return nullptr;
}

bool IsArchiveExtension(const char* extension) {
  for (const MediaType& type : kTypes) {
    if (std::strcmp(extension, type.archiveExtension) == 0) return true;
  }
  return false;
}

const MediaType* MediaTypes(int* count) {
  *count = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);
  return kTypes;
}

}  // namespace media
