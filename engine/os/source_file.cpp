// What both sides share of a source: its state is made for an open and
// goes with a failed one, so IsOpen tells whether it can be read.
#include <new>
#include <string>

#include "file_states.h"
#include "os.h"

namespace os {

SourceFile::SourceFile() = default;
SourceFile::~SourceFile() = default;

bool SourceFile::Open(const char* path, StopQuery stop, Error* error) { return OpenFor(path, true, stop, error); }

bool SourceFile::OpenToCompare(const char* path, StopQuery stop, Error* error) {
  return OpenFor(path, false, stop, error);
}

bool SourceFile::OpenFor(const char* path, bool toCopy, StopQuery stop, Error* error) {
  path_ = path;
  state_.reset(new (std::nothrow) State);
  if (!state_) return Fail(error, Error(ErrorKind::kOther, std::string("cannot open ") + path, "out of memory"));
  if (state_->Open(path, toCopy, stop, error)) return true;
  state_.reset();
  return false;
}

bool SourceFile::IsOpen() const { return state_ != nullptr; }

}  // namespace os
