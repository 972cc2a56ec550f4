// How the structure checks build their results.
#pragma once

#include <cstdint>

#include "media_structure.h"

namespace media {

// The checks rely on a default Structure counting as whole.
inline Structure WholeStructure() { return Structure(); }

inline Structure CutShort(const char* problem, uint64_t offset) {
  return Structure{StructureOutcome::kCutShort, problem, offset};
}

// For bytes that contradict the format, where CutShort is for a file that ends too early.
inline Structure Broken(const char* problem, uint64_t offset) {
  return Structure{StructureOutcome::kMalformed, problem, offset};
}

inline Structure Unreadable(uint64_t offset) { return Structure{StructureOutcome::kUnreadable, "read failed", offset}; }

}  // namespace media
