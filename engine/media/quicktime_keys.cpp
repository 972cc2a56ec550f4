/*
 * Looks a key's name up in the keys box to get its 1-based index, then uses that index as the type
 * of a box in ilst, whose data box holds the text. The key table is loaded whole and searched in
 * memory, while the text is read straight into the caller's string. A missing box, an unknown key
 * or a failed read ends the lookup with false.
 */
#include "quicktime_keys.h"

#include <cstring>
#include <memory>

#include "payload_cursor.h"

namespace media {

namespace {

// Phones write a handful of keys; more is damage.
constexpr uint32_t kMaxKeys = 1024;

// The 1-based index of key in a keys payload, or 0.
uint32_t FindKey(const unsigned char* data, size_t length, const char* key) {
  const size_t keyLength = std::strlen(key);
  Cursor in(data, length);
  in.Take(4);  // version and flags
  uint64_t count = in.Number(4);
  if (count > kMaxKeys) return 0;
  for (uint32_t index = 1; index <= count && in.ok(); ++index) {
    size_t start = in.position();
    uint64_t size = in.Number(4);
    const unsigned char* space = in.Take(4);
    // size counts its own 8 bytes of header, so a smaller one would wrap nameLength below; a
    // 4-byte name has size 12.
    if (!in.ok() || size < 8 || size > length - start) return 0;
    size_t nameLength = static_cast<size_t>(size) - 8;
    const unsigned char* name = in.Take(nameLength);
    if (name && std::memcmp(space, "mdta", 4) == 0 && nameLength == keyLength &&
        std::memcmp(name, key, nameLength) == 0) {
      return index;
    }
  }
  return 0;
}

}  // namespace

bool ReadQuickTimeKeyText(BlockReader& reader, const Box& meta, const char* key, size_t maxLength, std::string* text) {
  Box keys, ilst, item, data;
  uint64_t children = MetaChildren(reader, meta);
  if (children > meta.end || FindBox(reader, children, meta.end, "keys", &keys) != FindResult::kFound ||
      FindBox(reader, children, meta.end, "ilst", &ilst) != FindResult::kFound) {
    return false;
  }
  size_t length = 0;
  std::unique_ptr<unsigned char[]> table = LoadPayload(reader, keys, &length);
  uint32_t index = table ? FindKey(table.get(), length, key) : 0;
  if (index == 0) return false;
  // ilst types each item by its index as a big-endian number: index 3 is looked up as the bytes 0,
  // 0, 0, 3.
  const char type[4] = {static_cast<char>(index >> 24), static_cast<char>(index >> 16), static_cast<char>(index >> 8),
                        static_cast<char>(index)};
  if (FindBox(reader, ilst.payload, ilst.end, type, &item) != FindResult::kFound ||
      FindBox(reader, item.payload, item.end, "data", &data) != FindResult::kFound) {
    return false;
  }
  // Type indicator (1: UTF-8) and locale, then the text.
  unsigned char head[8];
  if (!ReadPayload(reader, data, 0, head, sizeof head) || Be32(head) != 1) return false;
  const uint64_t textLength = data.end - data.payload - sizeof head;
  if (textLength > maxLength) return false;
  // From here on a failed read returns false with text already resized.
  text->resize(static_cast<size_t>(textLength));
  return textLength == 0 || ReadPayload(reader, data, sizeof head, &(*text)[0], text->size());
}

}  // namespace media
