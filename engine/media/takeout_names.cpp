#include "takeout_names.h"

#include <unordered_map>

#include "media_kind.h"

namespace media {

namespace {

// Takeout's limit on the name in front of ".json" (and of a counter).
constexpr size_t kNameLimit = 46;
constexpr char kSupplemental[] = ".supplemental-metadata";
constexpr char kEdited[] = "-edited";

// name cut to limit characters, counted as UTF-8 (a byte 10xxxxxx goes on
// the character before it), never inside a character.
std::string Cut(const std::string& name, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    bool continuation = (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80;
    if (!continuation && characters++ == limit) return name.substr(0, i);
  }
  return name;
}

bool LongerThanLimit(const std::string& name) { return Cut(name, kNameLimit).size() != name.size(); }

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  std::string tail(suffix);
  return text.size() >= tail.size() && Lower(text.substr(text.size() - tail.size())) == tail;
}

// name's extension with its period, or "".
size_t ExtensionStart(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name.size() : dot;
}

// Splits "X(n).EXT" into "X.EXT" and "(n)"; false for any other name.
bool SplitCounter(const std::string& name, std::string* base, std::string* counter) {
  size_t dot = ExtensionStart(name);
  std::string stem = name.substr(0, dot);
  if (stem.size() < 4 || stem.back() != ')') return false;
  size_t open = stem.rfind('(');
  if (open == std::string::npos || open == 0 || open + 2 >= stem.size()) return false;
  for (size_t i = open + 1; i + 1 < stem.size(); ++i) {
    if (stem[i] < '0' || stem[i] > '9') return false;
  }
  *counter = stem.substr(open);
  *base = stem.substr(0, open) + name.substr(dot);
  return true;
}

void Add(std::vector<TakeoutJsonName>* names, std::string name, bool throughOriginal, bool mayBeShared) {
  for (const TakeoutJsonName& known : *names) {
    if (Lower(known.name) == Lower(name)) return;
  }
  names->push_back(TakeoutJsonName{std::move(name), throughOriginal, mayBeShared});
}

// The names Takeout gives the JSON of a file named base, with counter.
void AddOwnNames(const std::string& base, const std::string& counter, bool throughOriginal,
                 std::vector<TakeoutJsonName>* names) {
  bool cut = LongerThanLimit(base);
  Add(names, Cut(base, kNameLimit) + counter + ".json", throughOriginal, cut);
  Add(names, Cut(base + kSupplemental, kNameLimit) + counter + ".json", throughOriginal, cut);
}

void AddNames(const std::string& mediaName, bool throughOriginal, std::vector<TakeoutJsonName>* names) {
  std::string base, counter;
  if (SplitCounter(mediaName, &base, &counter)) AddOwnNames(base, counter, throughOriginal, names);
  AddOwnNames(mediaName, "", throughOriginal, names);
  // Some exports leave the media file's extension out of the JSON's name,
  // which a photo and a video of one stem would both lead to.
  std::string stem = mediaName.substr(0, ExtensionStart(mediaName));
  if (stem.size() != mediaName.size() && !stem.empty()) {
    Add(names, Cut(stem, kNameLimit) + ".json", throughOriginal, true);
    Add(names, Cut(stem + kSupplemental, kNameLimit) + ".json", throughOriginal, true);
  }
}

// The original of an edited copy "X-edited.EXT": "X.EXT"; "" for other names.
std::string EditedOriginal(const std::string& mediaName) {
  size_t dot = ExtensionStart(mediaName);
  std::string stem = mediaName.substr(0, dot);
  if (stem.size() <= sizeof kEdited - 1 || !EndsWithNoCase(stem, kEdited)) return "";
  return stem.substr(0, stem.size() - (sizeof kEdited - 1)) + mediaName.substr(dot);
}

bool IsMediaName(const std::string& name) { return FindMediaType(name.c_str() + ExtensionStart(name)) != nullptr; }

// The JSON a media name leads to by its own names, or its original's: the
// index into the folder's names, or -1.
struct Resolution {
  long json = -1;
  bool throughOriginal = false;
};

Resolution Resolve(const std::string& mediaName, const std::unordered_map<std::string, size_t>& jsonByName) {
  Resolution resolution;
  for (const TakeoutJsonName& candidate : TakeoutJsonNames(mediaName)) {
    auto found = jsonByName.find(Lower(candidate.name));
    if (found == jsonByName.end()) continue;
    resolution.json = static_cast<long>(found->second);
    resolution.throughOriginal = candidate.throughOriginal;
    break;
  }
  return resolution;
}

}  // namespace

std::vector<TakeoutJsonName> TakeoutJsonNames(const std::string& mediaName) {
  std::vector<TakeoutJsonName> names;
  AddNames(mediaName, false, &names);
  std::string original = EditedOriginal(mediaName);
  if (!original.empty()) AddNames(original, true, &names);
  return names;
}

std::vector<TakeoutMatch> MatchTakeoutFolder(const std::vector<std::string>& names) {
  std::unordered_map<std::string, size_t> jsonByName;
  for (size_t i = 0; i < names.size(); ++i) {
    if (EndsWithNoCase(names[i], ".json")) jsonByName.emplace(Lower(names[i]), i);
  }
  // Most folders hold no JSON, and then no name needs its candidates made.
  if (jsonByName.empty()) return std::vector<TakeoutMatch>(names.size());
  std::vector<Resolution> resolved(names.size());
  // Which media names lead to each JSON by their own names.
  std::unordered_map<long, std::vector<size_t>> ownersOf;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!IsMediaName(names[i])) continue;
    resolved[i] = Resolve(names[i], jsonByName);
    if (resolved[i].json >= 0 && !resolved[i].throughOriginal) ownersOf[resolved[i].json].push_back(i);
  }
  std::vector<TakeoutMatch> matches(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (resolved[i].json < 0) continue;
    TakeoutMatch& match = matches[i];
    match.json = names[static_cast<size_t>(resolved[i].json)];
    match.throughOriginal = resolved[i].throughOriginal;
    match.outcome = TakeoutMatchOutcome::kFound;
    const std::vector<size_t>& owners = ownersOf[resolved[i].json];
    // An edited copy shares its original's JSON; two owners share none.
    if (owners.size() > 1) {
      match.outcome = TakeoutMatchOutcome::kShared;
      for (size_t owner : owners) {
        if (owner != i) match.sharers.push_back(names[owner]);
      }
    }
  }
  return matches;
}

TakeoutMatch MatchTakeoutJson(const std::string& mediaName, const std::vector<std::string>& folderNames) {
  std::vector<std::string> names;
  names.reserve(folderNames.size() + 1);
  names.push_back(mediaName);
  for (const std::string& name : folderNames) {
    if (name != mediaName) names.push_back(name);
  }
  return MatchTakeoutFolder(names).front();
}

}  // namespace media
