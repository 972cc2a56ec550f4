// Which files of one folder make one shot: the media files that belong
// together (a RAW and its JPEG, a Live Photo's still and movie) and the
// companions of each (companion_kind.h). Read on names first, for the whole
// folder; the pairs then on the capture times of the files that may pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "companion_kind.h"
#include "live_photo_pair.h"
#include "media_kind.h"
#include "takeout_names.h"

// What a media file can be to a shot.
enum class MediaRole {
  kRaw,    // a camera's RAW: the main file of its shot
  kStill,  // a JPEG or HEIF: a RAW's twin, or a Live Photo's still
  kMovie,  // a QuickTime movie: perhaps a Live Photo's
  kOther,  // every other kind files alone
};

MediaRole RoleOf(const media::MediaType& type);

// A folder's file names read for shots.
struct FolderPlan {
  // kSharedJson: a Takeout JSON that two media files lead to, which
  // neither takes.
  enum class Use { kMedia, kCompanion, kOrphan, kSharedJson, kAlone };
  struct File {
    Use use = Use::kAlone;
    const media::MediaType* type = nullptr;  // kMedia
    MediaRole role = MediaRole::kOther;      // kMedia
    size_t group = 0;                        // kMedia: its group; kCompanion: its owner's
    size_t owner = 0;                        // kCompanion: the media file it goes with
    CompanionReading reading{};              // kCompanion: the reading that found the owner
    std::string lookedFor;                   // kOrphan: the owners looked for, in words
    media::TakeoutMatch takeout;             // kMedia: the Takeout JSON it is dated by; kSharedJson: its sharers
  };
  std::vector<File> files;                 // as the names were given
  std::vector<std::vector<size_t>> groups;  // media files that may pair, in order of the names
  std::vector<std::vector<size_t>> companions;  // each group's companions, in order of the names
};

// Reads names (a folder's files, in the order they are filed) into their
// uses; a name that is neither media's nor a companion's, or a JSON file
// that describes no media file here, files alone as any other file would.
// A Takeout JSON goes with the media file it names; an edited copy is
// dated by its original's, which is filed once, with the original (with
// the copy only where the original is not there).
FolderPlan PlanFolder(const std::vector<std::string>& names);

// What a media file of a group brings to the pairing.
struct MediaFacts {
  size_t file;     // its index in the folder plan
  MediaRole role;
  bool dated;      // has a usable capture time
  int64_t seconds;  // the capture time, as seconds of its own clock
  // Apple's content identifier, where one was read; nullptr where none.
  const std::string* contentId = nullptr;
};

// PairsAsLivePhoto (live_photo_pair.h) on a still's and a movie's facts.
bool IsLivePhotoPair(const MediaFacts& still, const MediaFacts& movie);

// The shots of one group (its media files in the order of the names): each
// lists indexes into group, its main file first. A RAW is its shot's main
// file, with each still of the same capture second; a movie joins the
// nearest still it pairs with, which has no movie yet. Everything else, and
// every file without a time, is a shot of its own. Shots come in the order
// of their first file.
std::vector<std::vector<size_t>> FormShots(const std::vector<MediaFacts>& group);
