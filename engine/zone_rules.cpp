/*
 * Turns a zone's name into a sorted table of offset changes in memory, then answers by binary
 * search in it. Load vets the name before building a path from it, reads the file whole and hands
 * the bytes to Parse, which checks the header's counts against the size before touching the
 * tables. OffsetAt reads only what Parse stored, so Load must have succeeded first.
 */
#include "zone_rules.h"

#include <algorithm>
#include <memory>
#include <new>

#include "os.h"

namespace {

// The largest zone files are a few KiB; more is no zone's file.
constexpr uint64_t kMaxZoneFile = 256 * 1024;

// Widened before the shift: as an int, a first byte of 0x80 or more would be shifted into the
// sign.
uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
int64_t Be64(const unsigned char* p) {
  return static_cast<int64_t>((uint64_t{Be32(p)} << 32) | Be32(p + 4));
}

// A name of the IANA form: parts of letters, digits, '_', '-' and '+'
// joined by '/', none of them "." or "..": it cannot leave the folder.
bool IsZoneName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/') return false;
  size_t partStart = 0;
  // Runs one step past the end, so that the last part is tested like the others. In "Asia//Tokyo"
  // the part starting at 5 is empty and refused.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      if (i == partStart || name[partStart] == '.') return false;
      partStart = i + 1;
      continue;
    }
    const char c = name[i];
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '+' || c == '.';
    if (!plain) return false;
  }
  return true;
}

struct Counts {
  uint32_t isUt, isStd, leap, time, type, chars;
  // The bytes of a data block whose times are timeSize bytes long.
  uint64_t Block(uint64_t timeSize) const {
    // Summed in 64 bits, so huge counts cannot wrap and pass the size checks. With 4-byte times, 2
    // changes, 2 types and 8 chars take 10 + 12 + 8 = 30 bytes.
    return time * (timeSize + 1) + type * uint64_t{6} + chars + leap * (timeSize + 4) + isStd + isUt;
  }
};

bool ReadHeader(const unsigned char* data, size_t size, Counts* counts) {
  if (size < 44 || data[0] != 'T' || data[1] != 'Z' || data[2] != 'i' || data[3] != 'f') return false;
  *counts = Counts{Be32(data + 20), Be32(data + 24), Be32(data + 28), Be32(data + 32), Be32(data + 36), Be32(data + 40)};
  // A change names its type in one byte, so no more than 256 can be reached.
  return counts->type > 0 && counts->time <= 100000 && counts->type <= 256 && counts->leap <= 10000;
}

}  // namespace

bool ZoneRules::Parse(const unsigned char* data, size_t size) {
  Counts counts;
  if (!ReadHeader(data, size, &counts)) return false;
  uint64_t timeSize = 4;
  // Version 2 and later repeat the data with 64-bit times after the first.
  if (data[4] >= '2') {
    const uint64_t second = 44 + counts.Block(4);
    if (second > size || !ReadHeader(data + second, size - second, &counts)) return false;
    data += second;
    size -= static_cast<size_t>(second);
    timeSize = 8;
  }
  // With the index test in the loop, this keeps the table reads below inside data.
  if (44 + counts.Block(timeSize) > size) return false;
  const unsigned char* times = data + 44;
  const unsigned char* indexes = times + counts.time * timeSize;
  const unsigned char* types = indexes + counts.time;
  changes_.clear();
  offsetAfter_.clear();
  for (uint32_t i = 0; i < counts.time; ++i) {
    if (indexes[i] >= counts.type) return false;
    const int64_t at = timeSize == 8 ? Be64(times + i * 8) : static_cast<int32_t>(Be32(times + i * 4));
    // OffsetAt's binary search needs strictly ascending times.
    if (!changes_.empty() && at <= changes_.back()) return false;
    changes_.push_back(at);
    offsetAfter_.push_back(static_cast<int32_t>(Be32(types + indexes[i] * 6)));
  }
  firstOffset_ = static_cast<int32_t>(Be32(types));
  return true;
}

bool ZoneRules::Load(const std::string& name, std::string* error) {
  const std::string folder = os::ZoneInfoFolder();
  if (!IsZoneName(name)) {
    *error = "--zone " + name + ": not a zone name of the form Region/City (Asia/Tokyo, Europe/Berlin)";
    return false;
  }
  std::string path = folder;
  for (char c : name) path += c == '/' ? os::kSeparator : c;
  path.insert(folder.size(), 1, os::kSeparator);
  os::SourceFile file;
  os::Error opened;
  if (!file.Open(path.c_str(), nullptr, &opened)) {
    *error = "--zone " + name + ": no such zone in " + folder + " (" + opened.reason() + ")";
    return false;
  }
  const uint64_t size = file.Size();
  // An oversized file and a failed allocation both leave no buffer, and end in the refusal below.
  std::unique_ptr<unsigned char[]> data(size <= kMaxZoneFile ? new (std::nothrow) unsigned char[size + 1] : nullptr);
  if (!data || file.ReadAt(0, data.get(), static_cast<size_t>(size)) != size || !Parse(data.get(), static_cast<size_t>(size))) {
    *error = "--zone " + name + ": " + path + " is no zone information file";
    return false;
  }
  name_ = name;
  return true;
}

int ZoneRules::OffsetAt(int64_t unixSeconds) const {
  // Finds the first change later than unixSeconds, so a change at that very second already counts.
  // With changes at 100 and 200, 99 gives firstOffset_, 150 entry 0 and 200 entry 1.
  const auto after = std::upper_bound(changes_.begin(), changes_.end(), unixSeconds);
  if (after == changes_.begin()) return firstOffset_;
  return offsetAfter_[static_cast<size_t>(after - changes_.begin() - 1)];
}
