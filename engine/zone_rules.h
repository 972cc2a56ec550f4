// A time zone's rules by its IANA name ("Asia/Tokyo"), read from the zone's
// TZif file (RFC 8536) in the zone information folder the seam names
// (os::ZoneInfoFolder): the offset from UTC the zone kept at any instant.
// Windows keeps no IANA zones of its own: its build ships the folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZoneRules {
 public:
  // Reads the zone's file; false, with why in *error, for a name that is
  // no zone's there, or a file that is no TZif file.
  bool Load(const std::string& name, std::string* error);

  const std::string& Name() const { return name_; }
  // The zone's offset east of UTC, in seconds, at unixSeconds. Before the
  // first change the zone's first offset; after the last change in the file
  // (the files hold them up to 2037) the last one.
  int OffsetAt(int64_t unixSeconds) const;

 private:
  bool Parse(const unsigned char* data, size_t size);

  std::string name_;
  std::vector<int64_t> changes_;       // the instants the offset changed at, ascending
  std::vector<int> offsetAfter_;       // the offset from each change on
  int firstOffset_ = 0;
};
