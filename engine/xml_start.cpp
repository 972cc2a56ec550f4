/*
 * Reads the file block by block, first for the opening '<', then for the first sign of a closed
 * element, where it stops.
 */
#include "xml_start.h"

#include <cctype>
#include <cstdint>

bool LooksLikeXml(os::SourceFile& file) {
  const uint64_t size = file.Size();
  char block[16 * 1024];
  bool started = false;
  // Kept from one block to the next, so a "</" split between two reads is still found.
  char last = '\0';
  for (uint64_t offset = 0; offset < size;) {
    const size_t got = file.ReadAt(offset, block, sizeof block);
    if (got == 0) return false;
    size_t i = 0;
    if (!started) {
      if (offset == 0 && got >= 3 && static_cast<unsigned char>(block[0]) == 0xEF &&
          static_cast<unsigned char>(block[1]) == 0xBB && static_cast<unsigned char>(block[2]) == 0xBF) {
        i = 3;
      }
      while (i < got && std::isspace(static_cast<unsigned char>(block[i]))) ++i;
      if (i == got) {
        offset += got;
        continue;
      }
      if (block[i] != '<') return false;
      started = true;
    }
    for (; i < got; ++i) {
      // An empty element counts as well: "<a/>" ends the search at its "/>".
      if ((last == '<' && block[i] == '/') || (last == '/' && block[i] == '>')) return true;
      last = block[i];
    }
    offset += got;
  }
  return false;
}
