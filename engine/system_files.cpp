/*
 * Tells a device's or system's own entries by name alone. Both public functions split the path
 * into its parts and compare them, outermost first, ignoring ASCII letter case: one against a
 * table of names, the other for a BDMV folder and then the file's ending. Nothing is kept between
 * calls.
 */
#include "system_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "ansi_path.h"

namespace {

struct SystemName {
  const char* name;  // the entry's whole name, or its start with prefix
  bool prefix;
  bool folder;       // a folder, and everything below it
  const char* reason;
};

constexpr SystemName kSystemNames[] = {
    {"Thumbs.db", false, false, "Windows thumbnail cache"},
    {"desktop.ini", false, false, "Windows folder settings"},
    {".DS_Store", false, false, "macOS folder settings"},
    {"._", true, false, "macOS AppleDouble file"},
    {"System Volume Information", false, true, "Windows volume information"},
    {"$RECYCLE.BIN", false, true, "Windows recycle bin"},
    {".Trashes", false, true, "macOS trash"},
    {".Trash-", true, true, "desktop trash"},
    {".Spotlight-V100", false, true, "macOS search index"},
    {".fseventsd", false, true, "macOS file event log"},
    {".thumbnails", false, true, "thumbnail cache"},
    {"MISC", false, true, "DPOF print order"},
    {"CANONMSC", false, true, "camera catalogue"},
    {"AVF_INFO", false, true, "camera catalogue"},
    {"NC_FLLST.DAT", false, false, "camera catalogue"},
};

// ASCII letters only, so the result does not hang on the locale; other bytes pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Matches(const std::string& entry, const SystemName& system) {
  const size_t length = std::strlen(system.name);
  // Tested before the loop, which would otherwise read past a short entry. With prefix,
  // ".Trash-1000" matches ".Trash-".
  if (entry.size() < length || (!system.prefix && entry.size() != length)) return false;
  for (size_t i = 0; i < length; ++i) {
    if (Lower(entry[i]) != Lower(system.name[i])) return false;
  }
  return true;
}

// The parts of path between its separators, in order; found from the end
// by ansi_path, which tells a double-byte character's trail byte from a
// separator.
std::vector<std::string> Parts(const char* path) {
  std::vector<std::string> parts;
  std::string rest = path;
  while (!rest.empty()) {
    const char* name = ansi_path::FileName(rest.c_str());
    if (*name != '\0') parts.insert(parts.begin(), name);
    if (name == rest.c_str()) break;
    // The 1 drops the separator too, so rest shrinks on every pass; a doubled or trailing
    // separator gives an empty name, skipped above.
    rest.resize(static_cast<size_t>(name - rest.c_str() - 1));
  }
  return parts;
}

bool EndsWithIgnoringCase(const std::string& name, const char* suffix) {
  const size_t length = std::strlen(suffix);
  // Without this the subtraction below would wrap round for a short name.
  if (name.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (Lower(name[name.size() - length + i]) != Lower(suffix[i])) return false;
  }
  return true;
}

}  // namespace

const char* SystemFileReason(const char* path, bool folder) {
  const std::vector<std::string> parts = Parts(path);
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    for (const SystemName& system : kSystemNames) {
      // A folder's name counts for the entries below it, and for itself.
      const bool asFolder = !last || folder;
      // A folder row can match any parent, a file row only the last part of a file's path:
      // MISC/a.txt is matched by MISC, a plain file called MISC is not.
      if ((system.folder ? asFolder : last && !folder) && Matches(parts[i], system)) return system.reason;
    }
  }
  return nullptr;
}

bool IsAvchdIndex(const char* path) {
  const std::vector<std::string> parts = Parts(path);
  // Stops before the last part: BDMV must be a folder above the entry.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!Matches(parts[i], {"BDMV", false, true, ""})) continue;
    const std::string& name = parts.back();
    return EndsWithIgnoringCase(name, ".BDM") || EndsWithIgnoringCase(name, ".MPL") ||
           EndsWithIgnoringCase(name, ".CPI");
  }
  return false;
}
