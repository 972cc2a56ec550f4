// The RAW formats that are not TIFF files: Fujifilm's RAF and Sigma's X3F
// carry their EXIF in the JPEG preview they embed, Minolta's MRW in a TIFF
// structure of its header blocks. Each is found through the few headers
// that lead to it, every position checked against the file.
#include <cstring>

#include "block_reader.h"
#include "date_result.h"
#include "jpeg_exif_segment.h"
#include "tiff_walk.h"

namespace media {

namespace {

// RAF: "FUJIFILMCCD-RAW " then, at 84, the JPEG's offset and length, both
// big-endian.
constexpr char kRafMagic[] = "FUJIFILMCCD-RAW ";
constexpr uint64_t kRafJpegPointer = 84;

// MRW: "\0MRM" and the length of the blocks behind it; each block is a
// 4-byte tag and a big-endian length; "\0TTW" holds a TIFF structure.
constexpr uint64_t kMrwBlocks = 8;
constexpr int kMaxMrwBlocks = 64;

// X3F: "FOVb"; its last 4 bytes point at the directory "SECd" (version,
// count, then entries of offset, length and type, little-endian). A
// preview section "SECi" of version 2.0, type 2 and format 18 is a JPEG
// behind its 28-byte header.
constexpr size_t kX3fEntry = 12;
constexpr uint32_t kMaxX3fEntries = 256;
constexpr size_t kX3fImageHeader = 28;
const unsigned char kX3fJpegHeader[16] = {'S', 'E', 'C', 'i', 0, 0, 2, 0, 2, 0, 0, 0, 18, 0, 0, 0};

bool HasMagic(BlockReader& reader, uint64_t at, const char* magic, size_t size) {
  const unsigned char* head = reader.View(at, size);
  return head && std::memcmp(head, magic, size) == 0;
}

}  // namespace

MediaDate ReadRafDate(MediaSource& source) {
  BlockReader reader(source);
  if (!HasMagic(reader, 0, kRafMagic, sizeof kRafMagic - 1)) return Malformed("no RAF header");
  const unsigned char* pointer = reader.View(kRafJpegPointer, 8);
  if (!pointer) return Malformed("RAF header cut short");
  const uint64_t offset = Be32(pointer), length = Be32(pointer + 4);
  if (offset == 0 || length == 0) return NoDate("no JPEG preview in the RAF");
  if (!BlockReader::Within(offset, length, 0, reader.Size())) return Malformed("RAF's JPEG lies past the end of the file");
  return ReadEmbeddedJpegDate(reader, offset, length);
}

MediaDate ReadMrwDate(MediaSource& source) {
  BlockReader reader(source);
  const unsigned char* head = reader.View(0, kMrwBlocks);
  if (!head || std::memcmp(head, "\0MRM", 4) != 0) return Malformed("no MRW header");
  const uint64_t end = kMrwBlocks + Be32(head + 4);
  if (end > reader.Size()) return Malformed("MRW header runs past the end of the file");
  uint64_t at = kMrwBlocks;
  for (int i = 0; i < kMaxMrwBlocks && at < end; ++i) {
    const unsigned char* block = reader.View(at, 8);
    if (!block || !BlockReader::Within(at, 8, 0, end)) return Malformed("MRW block cut short");
    const uint64_t length = Be32(block + 4);
    if (!BlockReader::Within(at + 8, length, 0, end)) return Malformed("MRW block runs past its header");
    if (std::memcmp(block, "\0TTW", 4) == 0) return WalkTiff(reader, at + 8, length, TiffLayout::kExifInIfd0);
    at += 8 + length;
  }
  return NoDate("no TIFF block in the MRW header");
}

MediaDate ReadX3fDate(MediaSource& source) {
  BlockReader reader(source);
  const uint64_t size = reader.Size();
  if (!HasMagic(reader, 0, "FOVb", 4) || size < 8) return Malformed("no X3F header");
  const unsigned char* pointer = reader.View(size - 4, 4);
  if (!pointer) return Malformed("X3F cut short");
  const uint64_t directory = Le32(pointer);
  const unsigned char* head = reader.View(directory, 12);
  if (!head || std::memcmp(head, "SECd", 4) != 0) return Malformed("no X3F directory where its pointer says");
  const uint32_t count = Le32(head + 8);
  if (count > kMaxX3fEntries) return Malformed("X3F directory with too many entries");
  for (uint32_t i = 0; i < count; ++i) {
    unsigned char entry[kX3fEntry];
    if (!reader.Read(directory + 12 + uint64_t{i} * kX3fEntry, entry, sizeof entry)) {
      return Malformed("X3F directory cut short");
    }
    const uint64_t offset = Le32(entry), length = Le32(entry + 4);
    const bool image = std::memcmp(entry + 8, "IMA2", 4) == 0 || std::memcmp(entry + 8, "IMAG", 4) == 0;
    if (!image || length <= kX3fImageHeader) continue;
    if (!BlockReader::Within(offset, length, 0, size)) return Malformed("X3F section lies past the end of the file");
    const unsigned char* section = reader.View(offset, sizeof kX3fJpegHeader);
    if (!section || std::memcmp(section, kX3fJpegHeader, sizeof kX3fJpegHeader) != 0) continue;
    return ReadEmbeddedJpegDate(reader, offset + kX3fImageHeader, length - kX3fImageHeader);
  }
  return NoDate("no JPEG preview in the X3F");
}

}  // namespace media
