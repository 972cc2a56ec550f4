// Copies are written under a temporary name in their day folder and only
// published under their archive name once they are whole and on disk. The
// temporary names are dot-names, which nothing reading the archive takes for
// a photo (the walker passes dot-names over).
#pragma once

#include <cstring>

constexpr char COPY_TEMP_PREFIX[] = ".zorvane-";
constexpr char COPY_TEMP_SUFFIX[] = ".tmp";

// True when name (a bare file name) is one of the copy's temporary names.
inline bool IsCopyTempName(const char* name) {
  const size_t prefix = sizeof COPY_TEMP_PREFIX - 1;
  const size_t suffix = sizeof COPY_TEMP_SUFFIX - 1;
  const size_t length = std::strlen(name);
  return length > prefix + suffix && std::strncmp(name, COPY_TEMP_PREFIX, prefix) == 0 &&
         std::strcmp(name + length - suffix, COPY_TEMP_SUFFIX) == 0;
}
