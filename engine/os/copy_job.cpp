// The copy's policy, the same on both sides: the source's size at its open
// is written, no more; then the source must still have the size and write
// time it had at its open (before its date was read), else the copy is
// dropped as "source changed". How each step is taken is the side's own
// (file_states.h).
#include <new>

#include "file_states.h"
#include "os.h"

namespace os {

CopyJob::CopyJob() = default;
CopyJob::~CopyJob() = default;

bool CopyJob::Write(SourceFile& source, const char* folder, Error* error, CopySink* sink) {
  state_.reset(new (std::nothrow) State);
  if (!state_) return Fail(error, Error(ErrorKind::kOther, "cannot create the copy", "out of memory"));
  if (!source.state_) return Fail(error, Error(ErrorKind::kOther, "cannot open the source", "it is not open"));
  SourceFile::State& in = *source.state_;
  State& copy = *state_;
  if (!copy.Create(folder, error)) return false;

  // A source that grows or shrinks meanwhile shows in its status afterwards,
  // or ends before the size it had.
  size_ = source.Size();
  uint64_t arrived = 0;
  Error copyError;
  const bool copied = copy.CopyFrom(in, size_, sink, &arrived, &copyError);
  const bool changed = (copied && arrived < size_) || !in.Unchanged();
  if (changed || !copied) {
    copy.Discard();
    if (!changed) return Fail(error, copyError);
    return Fail(error, Error(ErrorKind::kSourceChanged, "the source changed while it was copied", ""));
  }
  copy.KeepTimesOf(in);
  return true;
}

uint64_t CopyJob::Size() const { return size_; }

}  // namespace os
