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
  // The first name, in sorted order, that begins with prefix and ends with
  // suffix and is not other; "" when there is none.
  std::string FirstWith(const std::string& prefix, const std::string& suffix, const std::string& other) const {
    for (auto it = std::lower_bound(names_.begin(), names_.end(), prefix);
         it != names_.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
      const bool ends = it->size() >= prefix.size() + suffix.size() &&
                        it->compare(it->size() - suffix.size(), suffix.size(), suffix) == 0;
      if (ends && *it != other) return *it;
    }
    return "";
  }

 private:
  std::vector<std::string> names_;
};
