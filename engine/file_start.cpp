#include "file_start.h"

#include <cstdio>
#include <cstring>

#include "block_reader.h"
#include "jpeg_exif_segment.h"
#include "os.h"
#include "source_media.h"

namespace {

struct Signature {
  size_t offset;
  const char* bytes;
  size_t length;
  const char* kind;  // nullptr: told by the file's segments (a JPEG)
  const char* family;
};

// Checked in order: the first match names the file.
const Signature kSignatures[] = {
    {0, "\xFF\xD8\xFF", 3, nullptr, "jpeg"},
    {0, "\x89PNG", 4, "PNG image", "png"},
    {0, "GIF8", 4, "GIF image", ""},
    {0, "II*\0", 4, "TIFF or raw image", "tiff"},
    {0, "MM\0*", 4, "TIFF or raw image", "tiff"},
    {0, "BM", 2, "BMP image", ""},
    {0, "RIFF", 4, "RIFF file (WebP, AVI, WAV)", ""},
    {0, "%PDF", 4, "PDF document", ""},
    {0, "PK\x03\x04", 4, "ZIP archive", ""},
    {4, "ftypheic", 8, "HEIC image", "iso"},
    {4, "ftypheix", 8, "HEIC image", "iso"},
    {4, "ftypmif1", 8, "HEIF image", "iso"},
    {4, "ftypavif", 8, "AVIF image", "iso"},
    {4, "ftypqt", 6, "QuickTime movie", "iso"},
    {4, "ftyp", 4, "MP4 or MOV video", "iso"},
};

bool Matches(const unsigned char* head, size_t size, const Signature& s) {
  return s.offset + s.length <= size && std::memcmp(head + s.offset, s.bytes, s.length) == 0;
}

// A JPEG by its first segment and, unless that is EXIF, whether an EXIF
// segment follows before the image data: the window's rules take EXIF only
// when it comes first, the other readers wherever it stands.
std::string DescribeJpeg(os::SourceFile& source, const unsigned char* head, size_t size) {
  if (size < 4) return "JPEG cut short in its first segment";
  const unsigned char marker = head[3];
  if (marker == 0xE1 && size >= 12 && std::memcmp(head + 6, "Exif\0\0", 6) == 0) return "JPEG with EXIF first";
  std::string first;
  if (marker == 0xE0) {
    first = "JFIF";
  } else if (marker == 0xE1) {
    first = "a non-EXIF APP1 segment";
  } else {
    char segment[16];
    std::snprintf(segment, sizeof segment, "segment FF%02X", marker);
    first = segment;
  }
  SourceMedia bytes(source);
  media::BlockReader reader(bytes);
  const bool exifFollows = media::FindJpegExifSegment(reader).outcome == media::JpegExifOutcome::kFound;
  return "JPEG with " + first + " first, " + (exifFollows ? "EXIF after it" : "no EXIF");
}

}  // namespace

std::string DescribeFileStart(os::SourceFile& source, const char** family) {
  unsigned char head[16];
  const size_t size = source.ReadAt(0, head, sizeof head);
  if (family) *family = "";
  if (source.Size() == 0) return "empty file";
  if (size == 0) return "";  // the read failed
  for (const Signature& s : kSignatures) {
    if (Matches(head, size, s)) {
      if (family) *family = s.family;
      return s.kind ? s.kind : DescribeJpeg(source, head, size);
    }
  }
  bool text = true;
  for (size_t i = 0; i < size; ++i) {
    if (head[i] < 0x09 || (head[i] > 0x0D && head[i] < 0x20)) text = false;
  }
  return text ? "text" : "unknown data";
}
