/*
 * Keeps a map from file name to the time and size of its last good check, read from and written to
 * one small text file in the folder. Load comes first, as it also sets the folder Save writes to;
 * Fresh only consults the map, and Checked changes it. Save writes the whole map, so entries
 * loaded but not checked again are carried over.
 */
#include "check_times.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "small_files.h"

void DayFolderCheckTimes::Load(const std::string& folder) {
  folder_ = folder;
  checks_.clear();
  changed_ = false;
  std::string text;
  bool exists = false;
  if (!os::ReadSmallFile((folder + os::kSeparator + kCheckTimesName).c_str(), &text, &exists)) return;
  // Only whole lines: a last line without its line break was cut short.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    char* rest = nullptr;
    const long long when = std::strtoll(line.c_str(), &rest, 10);
    if (rest == line.c_str() || *rest != ' ') continue;
    char* name = nullptr;
    const unsigned long long size = std::strtoull(rest + 1, &name, 10);
    // The name is the rest of the line, blanks included: "1000 52 a b.jpg" gives time 1000, size
    // 52 and name "a b.jpg". A malformed line is skipped without losing the others.
    if (name == rest + 1 || *name != ' ' || name[1] == '\0') continue;
    checks_[name + 1] = {static_cast<int64_t>(when), static_cast<uint64_t>(size)};
  }
}

bool DayFolderCheckTimes::Fresh(const std::string& name, uint64_t size, int64_t now, int64_t maxAge) const {
  const auto check = checks_.find(name);
  // A time ahead of now (a clock set back, another machine's) proves nothing.
  return check != checks_.end() && check->second.size == size && check->second.at <= now &&
         now - check->second.at < maxAge;
}

void DayFolderCheckTimes::Checked(const std::string& name, uint64_t size, int64_t now) {
  // A line break in the name would split its entry in two for the next Load, so such a file goes
  // unrecorded.
  if (name.find('\n') != std::string::npos) return;
  checks_[name] = {now, size};
  changed_ = true;
}

bool DayFolderCheckTimes::Save(os::Error* error) {
  if (!changed_) return true;
  std::string text;
  for (const auto& check : checks_) {
    // Room for two figures of at most 20 characters, two blanks and the ending zero: 43 bytes.
    char figures[48];
    std::snprintf(figures, sizeof figures, "%" PRId64 " %" PRIu64 " ", check.second.at, check.second.size);
    text += figures + check.first + '\n';
  }
  changed_ = false;
  return os::ReplaceDurably(folder_.c_str(), kCheckTimesName, text, error);
}
