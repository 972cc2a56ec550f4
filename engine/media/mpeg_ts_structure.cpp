// MPEG transport streams: every packet begins with its sync byte, and the
// file ends where a packet does. The whole file is read, in blocks.
#include "block_reader.h"
#include "structure_result.h"

namespace media {

Structure CheckMpegTsStructure(MediaSource& source) {
  BlockReader reader(source);
  const uint64_t size = reader.Size();
  // 188-byte packets, or 192 with a 4-byte time code before each.
  uint64_t first = 0, stride = 188;
  const unsigned char* start = reader.View(0, 1);
  if (!start) return Unreadable(0);
  if (*start != 0x47) {
    first = 4;
    stride = 192;
  }
  for (uint64_t at = first; at < size; at += stride) {
    const unsigned char* sync = reader.View(at, 1);
    if (!sync) return Unreadable(at);
    if (*sync != 0x47) return Broken("transport stream packet without its sync byte", at);
  }
  // A packet takes stride bytes, its time code first where it has one.
  if (size % stride != 0) return CutShort("transport stream packet cut short", size - size % stride);
  return WholeStructure();
}

}  // namespace media
