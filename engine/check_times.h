// When each file of a day folder was last found sound by the archive
// check, so that a scrub reads only what it has not read lately. Kept in
// the day folder itself, in a hidden file replaced whole, one line a file:
// "<seconds since 1970> <size> <name>". A lost or torn record only makes
// a file be read again, so two runs replacing it at once need no lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "os.h"

// The day folder's record of check times.
constexpr char kCheckTimesName[] = ".zorvane-checked";

class DayFolderCheckTimes {
 public:
  // Reads folder's record; a missing or unreadable one holds nothing.
  void Load(const std::string& folder);
  // True when name was found sound at most maxAge seconds before now,
  // and had size bytes then.
  bool Fresh(const std::string& name, uint64_t size, int64_t now, int64_t maxAge) const;
  // name, of size bytes, was found sound at now.
  void Checked(const std::string& name, uint64_t size, int64_t now);
  // Writes the record once anything was checked since Load.
  bool Save(os::Error* error = nullptr);

 private:
  struct Check {
    int64_t at;
    uint64_t size;
  };
  std::string folder_;
  std::map<std::string, Check> checks_;
  bool changed_ = false;
};
