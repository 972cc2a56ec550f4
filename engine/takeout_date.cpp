/*
 * Dates a photo or video from the JSON beside it. The JSON is the caller's known match or the
 * first candidate name that exists in the folder; it is then read whole into memory, parsed, and
 * its time written as local text. ReadJson keeps two failures apart: the unreadable string says
 * why the bytes did not arrive, while the outcome judges text that did.
 */
#include "takeout_date.h"

#include <memory>
#include <new>
#include <vector>

#include "ansi_path.h"
#include "local_time.h"
#include "os.h"
#include "takeout_json.h"
#include "takeout_names.h"

namespace {

// Reads the whole JSON at path and parses it.
media::TakeoutJson ReadJson(const char* path, std::string* unreadable) {
  media::TakeoutJson json;
  os::SourceFile file;
  os::Error error;
  if (!file.Open(path, nullptr, &error)) {
    *unreadable = error.Message();
    return json;
  }
  // Tested before the allocation, so the file's size can't dictate how much memory is asked for.
  // It counts as malformed, not unreadable.
  if (file.Size() > media::kMaxTakeoutJsonSize) {
    json.outcome = media::TakeoutJsonOutcome::kMalformed;
    json.reason = "too large for a Takeout JSON";
    return json;
  }
  const size_t size = static_cast<size_t>(file.Size());
  std::unique_ptr<char[]> text(new (std::nothrow) char[size + 1]);
  if (!text) {
    *unreadable = "no memory to read it";
    return json;
  }
  // A short read without an error means the file gave fewer bytes than its size promised.
  if (file.ReadAt(0, text.get(), size, &error) != size) {
    *unreadable = error.ok() ? "it was cut short while read" : error.Message();
    return json;
  }
  return media::ParseTakeoutJson(text.get(), size);
}

}  // namespace

namespace {

// The match of the file named name in folder (with its separator), by its
// JSON's names tested one by one; the folder is listed only when another
// media file's name could lead to the same JSON.
media::TakeoutMatch FindMatch(const std::string& folder, const char* name) {
  media::TakeoutMatch match;
  for (const media::TakeoutJsonName& candidate : media::TakeoutJsonNames(name)) {
    const std::string path = folder + candidate.name;
    if (!os::PathFits(path.c_str()) || !os::PathExists(path.c_str()) || os::IsFolder(path.c_str())) continue;
    // The sharing test needs the folder's path without its separator. A bare file name leaves
    // folder empty, with nothing to cut, and takes the candidate as found.
    if (candidate.mayBeShared && !folder.empty()) {
      return media::MatchTakeoutJson(name, os::FolderNames(folder.substr(0, folder.size() - 1)));
    }
    match.outcome = media::TakeoutMatchOutcome::kFound;
    match.json = candidate.name;
    match.throughOriginal = candidate.throughOriginal;
    return match;
  }
  return match;
}

}  // namespace

TakeoutDate ReadTakeoutDate(const char* sourcePath, const media::TakeoutMatch* known) {
  TakeoutDate dated;
  const char* name = ansi_path::FileName(sourcePath);
  // The length includes the separator: C:\a\b.jpg gives 5 characters, C:\a\, so a JSON's name can
  // be appended directly.
  const std::string folder(sourcePath, static_cast<size_t>(name - sourcePath));
  const media::TakeoutMatch match = known ? *known : FindMatch(folder, name);
  if (match.outcome == media::TakeoutMatchOutcome::kNone) return dated;
  dated.json = folder + match.json;
  if (match.outcome == media::TakeoutMatchOutcome::kShared) {
    dated.told = "its Takeout JSON " + match.json + " is also " + match.sharers.front() + "'s, so neither takes it";
    return dated;
  }
  std::string unreadable;
  const media::TakeoutJson json = ReadJson(dated.json.c_str(), &unreadable);
  // Tested before the outcome, which ReadJson leaves at its default when the bytes did not arrive.
  if (!unreadable.empty()) {
    dated.told = "its Takeout JSON " + match.json + " can't be read: " + unreadable;
  } else if (json.outcome == media::TakeoutJsonOutcome::kTaken) {
    dated.found = media::FormatLocalTime(json.seconds, dated.text);
    if (!dated.found) dated.told = "its Takeout JSON's photoTakenTime is out of range";
  } else {
    dated.told = std::string("its Takeout JSON ") + match.json +
                 (json.outcome == media::TakeoutJsonOutcome::kMalformed ? " does not parse: " : ": ") + json.reason;
  }
  return dated;
}

bool TakeoutJsonParses(const char* path, std::string* problem) {
  std::string unreadable;
  const media::TakeoutJson json = ReadJson(path, &unreadable);
  if (!unreadable.empty()) {
    *problem = unreadable;
    return false;
  }
  // A JSON that parses but gives no time still passes here.
  if (json.outcome != media::TakeoutJsonOutcome::kMalformed) return true;
  *problem = json.reason;
  return false;
}
