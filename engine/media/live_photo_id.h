// Apple's Live Photo content identifier: the text (a UUID) that a phone
// writes into both halves of a Live Photo, the still (HEIC or JPEG) and
// its movie (MOV), so that the two can be told to belong together whatever
// their names and times say.
//
// The pair rule calls ReadContentIdentifier on each candidate half: equal
// identifiers make a pair, different ones never do, and a half without one
// leaves the question to the capture times. Each reader takes a
// BlockReader, so that a caller that has just read the file's date through
// one finds the boxes and directories it needs already in its block.
#pragma once

#include <optional>
#include <string>

#include "block_reader.h"
#include "media_kind.h"
#include "media_source.h"

namespace media {

// Phones write a 36-character UUID; a longer text is no identifier.
constexpr size_t kMaxContentIdentifier = 255;

// The movie's com.apple.quicktime.content.identifier key, in moov/meta or
// moov/udta/meta.
std::optional<std::string> ReadMovieContentIdentifier(BlockReader& reader);

// The still's: tag 0x0011 of Apple's maker note ("Apple iOS" then its own
// directory, whose offsets count from the maker note's start), in the EXIF
// record of a JPEG (kJpeg) or of a HEIF's Exif item (kHeif).
std::optional<std::string> ReadStillContentIdentifier(MediaKind kind, BlockReader& reader);

// Either, by kind: a video's movie, a JPEG's or HEIF's still; nothing for
// the other kinds, and for a file without one or too damaged to tell.
std::optional<std::string> ReadContentIdentifier(MediaKind kind, MediaSource& source);

}  // namespace media
