#include "file_start.h"

#include <cstring>

#include "os.h"

namespace {

struct Signature {
  size_t offset;
  const char* bytes;
  size_t length;
  const char* kind;
  const char* family;
};

// Checked in order: the first match names the file.
const Signature kSignatures[] = {
    {0, "\xFF\xD8\xFF\xE0", 4, "JPEG with JFIF first, no EXIF", "jpeg"},
    {0, "\xFF\xD8\xFF\xE1", 4, "JPEG with an APP1 segment that is not EXIF", "jpeg"},
    {0, "\xFF\xD8\xFF", 3, "JPEG with no EXIF segment first", "jpeg"},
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
      return s.kind;
    }
  }
  bool text = true;
  for (size_t i = 0; i < size; ++i) {
    if (head[i] < 0x09 || (head[i] > 0x0D && head[i] < 0x20)) text = false;
  }
  return text ? "text" : "unknown data";
}
