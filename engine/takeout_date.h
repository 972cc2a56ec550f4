// The capture time a Google Takeout metadata file beside a photo or video
// gives it, for files that hold no usable date inside. Found by the names
// Takeout gives it (engine/media/takeout_names.h), tested one by one
// through the seam; the folder is listed only when another media file's
// name could lead to the same JSON.
#pragma once

#include <string>

#include "takeout_names.h"

struct TakeoutDate {
  bool found = false;
  char text[20] = {};  // photoTakenTime in this machine's local time, "YYYY:MM:DD HH:MM:SS"
  std::string json;    // the JSON's path, when there is one
  // When not found but a JSON was there: why it gave no time.
  std::string told;
};

// Reads the Takeout JSON of the file at sourcePath: the one known, where
// its folder's names have been matched already (media::MatchTakeoutFolder),
// else the one found beside it by the same rules.
TakeoutDate ReadTakeoutDate(const char* sourcePath, const media::TakeoutMatch* known = nullptr);

// Reads the JSON at path as a Takeout JSON: kMalformed when it does not
// parse, with why in *problem. For the archive check as much as the filing.
bool TakeoutJsonParses(const char* path, std::string* problem);
