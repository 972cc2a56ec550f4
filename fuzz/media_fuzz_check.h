// What every media reader's fuzz target checks of one run over any bytes:
// no crash, leak or large allocation (the sanitizers and libFuzzer's limits
// see to those), a few reads of at most 64 KiB, and a result that is
// whole: a date text of 19 bytes taken from the input itself (a movie
// header's time is computed, so only its length is checked), or a reason.
// A reader that decodes (hex, deflate, BCD) or rewrites the date it finds
// is checked for a whole text only: derived.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "media_date.h"
#include "media_source.h"

inline void CheckMediaReader(const uint8_t* data, size_t size, media::MediaDate (*reader)(media::MediaSource&),
                             bool derived = false) {
  media::MemoryMediaSource source(data, size);
  media::MediaDate date = reader(source);
  if (source.Reads() > 8 || source.LargestRead() > 64 * 1024) std::abort();
  if (!date.Found()) {
    if (date.reason == nullptr || date.reason[0] == '\0') std::abort();
    return;
  }
  if (date.text[19] != '\0') std::abort();
  if (derived) return;
  if (date.source == media::DateSource::kMvhd) {
    if (std::strlen(date.text) != 19) std::abort();
    return;
  }
  if (date.source == media::DateSource::kQuickTimeCreationDate) return;  // its separators are rewritten
  for (size_t i = 0; i + 19 <= size; ++i) {
    if (std::memcmp(data + i, date.text, 19) == 0) return;
  }
  std::abort();
}
