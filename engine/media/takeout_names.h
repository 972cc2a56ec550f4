// Which Google Takeout metadata file belongs to a photo or video, by the
// names in its folder alone. Takeout names it after the media file:
// NAME.json, or NAME.supplemental-metadata.json; the name before ".json" is
// cut to 46 characters (the suffix first, then NAME itself); a duplicate's
// counter moves behind it (X(1).jpg -> X.jpg(1).json); and an edited copy
// (X-edited.jpg) has none of its own but its original's.
#pragma once

#include <string>
#include <vector>

namespace media {

struct TakeoutJsonName {
  std::string name;
  bool throughOriginal = false;  // the original's, for an "-edited" copy
  // Another media file's name may lead to the same JSON: NAME was cut, or
  // the JSON's name leaves out NAME's extension.
  bool mayBeShared = false;
};

// The names the metadata file of the media file mediaName may have, the
// likeliest first, its own before its original's. Pure.
std::vector<TakeoutJsonName> TakeoutJsonNames(const std::string& mediaName);

enum class TakeoutMatchOutcome {
  kNone,    // no name of the folder is its metadata file
  kFound,   // json names it
  kShared,  // json would be it, but another media file resolves to it too
};

struct TakeoutMatch {
  TakeoutMatchOutcome outcome = TakeoutMatchOutcome::kNone;
  std::string json;              // the folder's name of the JSON, as listed
  bool throughOriginal = false;  // an "-edited" copy's: the JSON is filed with its original
  std::vector<std::string> sharers;  // kShared: the other media names that resolve to json
};

// The match of each name of one folder (same order; kNone for names that
// are no media file's), names compared in any letter case. Two media files
// that resolve to one JSON both get kShared and neither uses it; an edited
// copy and its original share theirs. Pure, and linear in the names.
std::vector<TakeoutMatch> MatchTakeoutFolder(const std::vector<std::string>& names);

// The match of mediaName among folderNames (which need not hold it).
TakeoutMatch MatchTakeoutJson(const std::string& mediaName, const std::vector<std::string>& folderNames);

}  // namespace media
