// The RAW formats that are not TIFF files: the parts their headers point
// at lie within the file. RAF: the JPEG preview, the CFA header and the
// CFA data (offset and length pairs at 84). MRW: its header blocks, and
// image data behind them. X3F: the directory its last 4 bytes point at
// and every section it lists.
#include <cstring>

#include "block_reader.h"
#include "structure_result.h"

namespace media {

namespace {

// Where a part lies past the end: the file was cut short at its start, or
// at the file's end where the part should begin beyond it.
Structure PartPast(uint64_t offset, uint64_t length, uint64_t size) {
  if (BlockReader::Within(offset, length, 0, size)) return WholeStructure();
  return CutShort("part runs past the end of the file", offset < size ? offset : size);
}

}  // namespace

Structure CheckRafStructure(MediaSource& source) {
  BlockReader reader(source);
  const unsigned char* head = reader.View(0, 108);
  if (!head) return reader.Size() < 108 ? CutShort("RAF header cut short", reader.Size()) : Unreadable(0);
  if (std::memcmp(head, "FUJIFILMCCD-RAW ", 16) != 0) return Broken("no RAF header", 0);
  for (int part = 0; part < 3; ++part) {
    const unsigned char* pair = head + 84 + 8 * part;
    const Structure within = PartPast(Be32(pair), Be32(pair + 4), reader.Size());
    if (!within.Whole()) return within;
  }
  return WholeStructure();
}

Structure CheckMrwStructure(MediaSource& source) {
  BlockReader reader(source);
  const unsigned char* head = reader.View(0, 8);
  if (!head) return CutShort("MRW header cut short", reader.Size());
  if (std::memcmp(head, "\0MRM", 4) != 0) return Broken("no MRW header", 0);
  const uint64_t end = 8 + uint64_t{Be32(head + 4)};
  if (end >= reader.Size()) return CutShort("MRW header runs to the end of the file", reader.Size());
  uint64_t at = 8;
  for (int i = 0; i < 64 && at < end; ++i) {
    const unsigned char* block = BlockReader::Within(at, 8, 0, end) ? reader.View(at, 8) : nullptr;
    if (!block) return Broken("MRW block header cut short", at);
    const uint64_t length = Be32(block + 4);
    if (!BlockReader::Within(at + 8, length, 0, end)) return Broken("MRW block runs past its header", at);
    at += 8 + length;
  }
  return at == end ? WholeStructure() : Broken("MRW header blocks do not fill it", at);
}

Structure CheckX3fStructure(MediaSource& source) {
  BlockReader reader(source);
  const uint64_t size = reader.Size();
  const unsigned char* head = reader.View(0, 4);
  if (!head || std::memcmp(head, "FOVb", 4) != 0 || size < 16) return Broken("no X3F header", 0);
  const unsigned char* pointer = reader.View(size - 4, 4);
  if (!pointer) return Unreadable(size - 4);
  const uint64_t directory = Le32(pointer);
  const unsigned char* dir = reader.View(directory, 12);
  // A file cut short has lost its directory pointer with its end.
  if (!dir || std::memcmp(dir, "SECd", 4) != 0) return CutShort("no X3F directory where its last bytes point", size);
  const uint32_t count = Le32(dir + 8);
  if (count > 256) return Broken("X3F directory with too many entries", directory);
  for (uint32_t i = 0; i < count; ++i) {
    unsigned char entry[12];
    if (!reader.Read(directory + 12 + uint64_t{i} * 12, entry, sizeof entry)) return Broken("X3F directory cut short", directory);
    if (!BlockReader::Within(Le32(entry), Le32(entry + 4), 0, size)) return Broken("X3F section past the end of the file", directory);
  }
  return WholeStructure();
}

}  // namespace media
