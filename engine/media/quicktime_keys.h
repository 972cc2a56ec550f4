// Apple's metadata in QuickTime movies: a meta box holding keys (the names,
// "com.apple.quicktime.creationdate", ...) and ilst (each value under its
// key's 1-based index, in a data box). The creation date and the Live
// Photo's content identifier are read through it.
#pragma once

#include <cstddef>
#include <string>

#include "bmff_box.h"

namespace media {

// The UTF-8 text (data type 1) stored under key (the whole name) in the
// QuickTime meta box meta; false when there is none, it is no text, or it
// is longer than maxLength.
bool ReadQuickTimeKeyText(BlockReader& reader, const Box& meta, const char* key, size_t maxLength, std::string* text);

}  // namespace media
