// When a still and a movie are one Live Photo: by Apple's content
// identifier where both carry one, else by how near their capture times lie.
#pragma once

#include <cstdint>
#include <string>

// A Live Photo's still and movie lie at most this far apart when neither
// carries Apple's content identifier.
constexpr int64_t kLivePhotoSpan = 3;

// True when two capture times, as seconds of one clock, lie within
// kLivePhotoSpan of each other.
bool WithinLivePhotoSpan(int64_t stillSeconds, int64_t movieSeconds);

// A still and a movie are one Live Photo when their content identifiers
// (nullptr where none was read) are equal, or, where either lacks one, when
// their capture times lie within kLivePhotoSpan (timesWithinSpan).
// Identifiers that differ never pair.
bool PairsAsLivePhoto(const std::string* stillId, const std::string* movieId, bool timesWithinSpan);
