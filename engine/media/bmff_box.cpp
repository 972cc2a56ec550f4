/*
 * Walks the size-and-type boxes of ISO media and QuickTime files. ReadBox validates one header
 * against the end of its container, and FindBox steps from box to box by the ends it reports. The
 * payload functions rely on a Box that ReadBox found whole, with start <= payload <= end.
 */
#include "bmff_box.h"

#include <cstring>
#include <new>

namespace media {

BoxHeader ReadBox(BlockReader& reader, uint64_t position, uint64_t end, Box* box) {
  unsigned char head[8];
  if (!BlockReader::Within(position, sizeof head, position, end) || !reader.Read(position, head, sizeof head)) {
    return BoxHeader::kPastEnd;
  }
  box->start = position;
  std::memcpy(box->type, head + 4, 4);
  uint64_t size = Be32(head);
  uint64_t header = sizeof head;
  // Size 1 means the real size follows as 64 bits, making the header 16 bytes.
  if (size == 1) {
    unsigned char large[8];
    if (!BlockReader::Within(position + header, sizeof large, position, end) ||
        !reader.Read(position + header, large, sizeof large)) {
      return BoxHeader::kPastEnd;
    }
    size = Be64(large);
    header += sizeof large;
  } else if (size == 0) {
    size = end - position;  // the box runs to the end of what holds it
  }
  if (std::memcmp(box->type, "uuid", 4) == 0) {
    if (!BlockReader::Within(position + header, sizeof box->uuid, position, end) ||
        !reader.Read(position + header, box->uuid, sizeof box->uuid)) {
      return BoxHeader::kPastEnd;
    }
    header += sizeof box->uuid;
  }
  // size includes the header, so a uuid box needs at least 24. This also guarantees that FindBox
  // moves forward.
  if (size < header) return BoxHeader::kTooSmall;
  if (!BlockReader::Within(position, size, position, end)) return BoxHeader::kPastEnd;
  box->payload = position + header;
  box->end = position + size;
  return BoxHeader::kWhole;
}

// box is overwritten at each step, so it holds the match only on kFound.
FindResult FindBox(BlockReader& reader, uint64_t start, uint64_t end, const char* type, Box* box,
                   const unsigned char* uuid) {
  uint64_t position = start;
  for (int i = 0; i < kMaxBoxes && position < end; ++i) {
    if (ReadBox(reader, position, end, box) != BoxHeader::kWhole) return FindResult::kBroken;
    if (std::memcmp(box->type, type, 4) == 0 && (!uuid || std::memcmp(box->uuid, uuid, sizeof box->uuid) == 0)) {
      return FindResult::kFound;
    }
    position = box->end;
  }
  // Boxes left after kMaxBoxes steps count as broken, not as missing.
  return position < end ? FindResult::kBroken : FindResult::kMissing;
}

uint64_t MetaChildren(BlockReader& reader, const Box& meta) {
  unsigned char head[8];
  // An ISO meta box has four bytes of version and flags before its children; QuickTime's has none,
  // so its first child's type sits at byte 4. A failed read is taken as ISO.
  bool quickTime = ReadPayload(reader, meta, 0, head, sizeof head) && std::memcmp(head + 4, "hdlr", 4) == 0;
  return quickTime ? meta.payload : meta.payload + 4;
}

bool ReadPayload(BlockReader& reader, const Box& box, uint64_t offset, void* buffer, size_t size) {
  // Testing offset first keeps box.payload + offset from wrapping around.
  return offset <= box.end - box.payload && BlockReader::Within(box.payload + offset, size, box.payload, box.end) &&
         reader.Read(box.payload + offset, buffer, size);
}

std::unique_ptr<unsigned char[]> LoadPayload(BlockReader& reader, const Box& box, size_t* length) {
  uint64_t size = box.end - box.payload;
  if (size > kBlockSize) return nullptr;
  *length = static_cast<size_t>(size);
  // The extra byte is not counted in length and is left unset.
  std::unique_ptr<unsigned char[]> payload(new (std::nothrow) unsigned char[*length + 1]);
  if (payload && !reader.Read(box.payload, payload.get(), *length)) payload.reset();
  return payload;
}

}  // namespace media
