// The names held in one day folder of the archive, for the checks that
// look for a file beside another.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class DayFolderNames {
 public:
  DayFolderNames() = default;
  // sorted: the folder's names, in sorted order.
  explicit DayFolderNames(std::vector<std::string> sorted) : names_(std::move(sorted)) {}

  bool Holds(const std::string& name) const { return std::binary_search(names_.begin(), names_.end(), name); }

 private:
  std::vector<std::string> names_;
};
