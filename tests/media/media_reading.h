// What the media tests share: running a reader over bytes or a real file
// and keeping what it took, the real fixtures' folder, and the time zone.
#pragma once

#include <cstdint>
#include <string>

#include "media_date.h"
#include "media_structure.h"

namespace media_testing {

struct Reading {
  media::MediaDate date;
  uint64_t reads = 0;
  uint64_t bytes = 0;
  size_t largestRead = 0;
  bool opened = true;  // for a file: whether it could be opened
};

// The reader of the kind that extension names, over bytes in memory.
Reading ReadBytes(const char* extension, const std::string& bytes);
Reading ReadBytes(const char* extension, const char* data, size_t size);
// The same over a real file, read through the file source.
Reading ReadPath(const char* extension, const std::string& path);

// The structure check of the kind that extension names, over bytes in
// memory or a real file, and what it read.
struct Checking {
  media::Structure structure;
  uint64_t reads = 0;
  uint64_t bytes = 0;
  size_t largestRead = 0;
  bool opened = true;
};
Checking CheckBytes(const char* extension, const std::string& bytes);
Checking CheckPath(const char* extension, const std::string& path);

// The path of a fixture made by make_media_fixtures.sh; the folder comes
// from ZORVANE_MEDIA_FIXTURES, which CTest sets.
std::string Fixture(const std::string& name);

// Sets the C library's time zone (TZ, then tzset) for its lifetime and
// puts back what was there.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_;
  std::string old_;
};

}  // namespace media_testing
