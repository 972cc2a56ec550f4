#include "content_type.h"

#include <cstring>

namespace media {

namespace {

constexpr size_t kHead = 200;  // past a transport stream's second packet

struct Signature {
  size_t offset;
  const char* bytes;
  size_t length;
  const char* extension;  // the listed type it is
  bool familyAlone;       // the family is certain, the kind a guess
};

// Checked in order: the first match names the file. ISO files by their
// ftyp brand; a QuickTime movie may begin with another box.
const Signature kSignatures[] = {
    {0, "\xFF\xD8\xFF", 3, ".jpg", false},
    {0, "\x89PNG\r\n\x1A\n", 8, ".png", false},
    {0, "II*\0", 4, ".tif", false},
    {0, "MM\0*", 4, ".tif", false},
    {0, "IIRO", 4, ".tif", false},  // Olympus ORF
    {0, "IIRS", 4, ".tif", false},
    {0, "MMOR", 4, ".tif", false},
    {0, "IIU\0", 4, ".tif", false},  // Panasonic RW2
    {0, "FUJIFILMCCD-RAW ", 16, ".raf", false},
    {0, "\0MRM", 4, ".mrw", false},
    {0, "FOVb", 4, ".x3f", false},
    {4, "ftypheic", 8, ".heic", false},
    {4, "ftypheix", 8, ".heic", false},
    {4, "ftyphevc", 8, ".heic", false},
    {4, "ftypheim", 8, ".heic", false},
    {4, "ftypheis", 8, ".heic", false},
    {4, "ftypmif1", 8, ".heic", false},
    {4, "ftypmsf1", 8, ".heic", false},
    {4, "ftypavif", 8, ".avif", false},
    {4, "ftypavis", 8, ".avif", false},
    {4, "ftypcrx ", 8, ".cr3", false},
    {4, "ftypqt  ", 8, ".mov", false},
    {4, "ftyp3g2", 7, ".3g2", false},
    {4, "ftyp3gp", 7, ".3gp", false},
    {4, "ftyp", 4, ".mp4", true},
    {4, "moov", 4, ".mov", true},
    {4, "mdat", 4, ".mov", true},
    {4, "wide", 4, ".mov", true},
};

bool Matches(const unsigned char* head, size_t size, const Signature& s) {
  return s.offset + s.length <= size && std::memcmp(head + s.offset, s.bytes, s.length) == 0;
}

// RIFF of a form the readers take.
const char* RiffExtension(const unsigned char* head, size_t size) {
  if (size < 12 || std::memcmp(head, "RIFF", 4) != 0) return nullptr;
  if (std::memcmp(head + 8, "WEBP", 4) == 0) return ".webp";
  if (std::memcmp(head + 8, "AVI ", 4) == 0) return ".avi";
  return nullptr;
}

// Sync bytes at the first two packets, 188 bytes apart, or 192 behind a
// 4-byte time code each.
bool IsTransportStream(const unsigned char* head, size_t size) {
  return (size > 188 && head[0] == 0x47 && head[188] == 0x47) ||
         (size > 196 && head[4] == 0x47 && head[196] == 0x47);
}

}  // namespace

const MediaType* ContentType(MediaSource& source, bool* byFamilyAlone) {
  bool guessed = false;
  unsigned char head[kHead];
  const size_t size = source.Size() < sizeof head ? static_cast<size_t>(source.Size()) : sizeof head;
  if (size == 0 || !source.ReadAt(0, head, size)) return nullptr;
  const char* extension = RiffExtension(head, size);
  for (size_t i = 0; !extension && i < sizeof kSignatures / sizeof kSignatures[0]; ++i) {
    if (Matches(head, size, kSignatures[i])) {
      extension = kSignatures[i].extension;
      guessed = kSignatures[i].familyAlone;
    }
  }
  if (!extension && IsTransportStream(head, size)) extension = ".mts";
  if (byFamilyAlone) *byFamilyAlone = guessed;
  return extension ? FindMediaType(extension) : nullptr;
}

bool IsIsoKind(MediaKind kind) {
  return kind == MediaKind::kHeif || kind == MediaKind::kCr3 || kind == MediaKind::kVideo;
}

}  // namespace media
