// The part of the folder search that both sides share: stepping through the
// listing that their Start made.
#include "folder_listing.h"

namespace os {

FolderSearch::FolderSearch() : failed_(false) {}
FolderSearch::~FolderSearch() = default;

bool FolderSearch::Next() {
  if (!state_ || state_->next >= state_->names.size()) return false;
  ++state_->next;
  return state_->next < state_->names.size();
}

bool FolderSearch::Failed() const { return failed_; }

const char* FolderSearch::Error() const { return error_.c_str(); }

void FolderSearch::Fail() {
  char message[256];
  DescribeLastError(message, sizeof message);
  failed_ = true;
  error_ = message;
}

const char* FolderSearch::Name() const {
  return state_ && state_->next > 0 ? state_->names[state_->next - 1].c_str() : "";
}

void FolderSearch::Close() { state_.reset(); }

}  // namespace os
