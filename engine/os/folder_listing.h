// A folder search's state on either side of the seam: the whole folder is
// listed at Start and the search closed at once, so that a walk holds no
// search open at any depth, however deep the tree.
#pragma once

#include <string>
#include <vector>

#include "os.h"

namespace os {

struct FolderSearch::State {
  std::vector<std::string> names;
  // The positions in names of entries with no name a call takes, only
  // shown there (Win32: neither an exact name nor a short one), ascending.
  std::vector<size_t> unreachable;
  // What each entry of names is, as listed.
  std::vector<EntryKind> kinds;
  size_t next = 0;
};

}  // namespace os
