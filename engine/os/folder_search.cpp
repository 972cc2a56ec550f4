// The part of the folder search that both sides share: stepping through the
// listing that their Start made.
#include "folder_listing.h"

#include <algorithm>

namespace os {

// Defined here, where State is complete, since unique_ptr needs the whole type to delete it.
FolderSearch::FolderSearch() = default;
FolderSearch::~FolderSearch() = default;

// With two names the calls answer true, then false with the second current; further calls answer
// false and leave it current.
bool FolderSearch::Next() {
  if (!state_ || state_->next >= state_->names.size()) return false;
  ++state_->next;
  return state_->next < state_->names.size();
}

const char* FolderSearch::Name() const {
  return state_ && state_->next > 0 ? state_->names[state_->next - 1].c_str() : "";
}

bool FolderSearch::NameReachable() const {
  if (!state_ || state_->next == 0) return true;
  const std::vector<size_t>& unreachable = state_->unreachable;
  // The binary search relies on unreachable being ascending; next - 1 is the current entry's
  // position in names.
  return !std::binary_search(unreachable.begin(), unreachable.end(), state_->next - 1);
}

EntryKind FolderSearch::Kind() const {
  return state_ && state_->next > 0 && state_->next <= state_->kinds.size() ? state_->kinds[state_->next - 1]
                                                                           : EntryKind::kUnknown;
}

void FolderSearch::Close() { state_.reset(); }

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  FolderSearch search;
  if (!search.Start((folder + kSeparator + "*.*").c_str())) return names;
  bool more;
  // The name is taken before more is tested, since the last entry comes with a false Next.
  do {
    more = search.Next();
    const std::string name = search.Name();
    if (name != "." && name != "..") names.push_back(name);
  } while (more);
  return names;
}

}  // namespace os
