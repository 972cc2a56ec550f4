#include "drop.h"

#include <memory>

#include "drop_session.h"

namespace {

// The filing thread's open drop. Only that thread walks and files, and each
// thread that does opens its own drops.
thread_local DropSession* openDrop = nullptr;

}  // namespace

ScopedDrop::ScopedDrop(const DropSettings& settings) : session_(std::make_unique<DropSession>(settings)), outer_(openDrop) {
  openDrop = session_.get();
}

ScopedDrop::~ScopedDrop() { End(); }

bool ScopedDrop::End() {
  if (open_) {
    open_ = false;
    session_->FlushAndNameLastBatch();
    openDrop = outer_;
  }
  return session_->FailedCopies() == 0;
}

DropSession* ScopedDrop::OpenOnThisThread() { return openDrop; }
