// The media readers' view of a source opened through the seam. The first
// read that fails keeps its error, for the caller to tell why the bytes
// did not all arrive.
#pragma once

#include "media_source.h"
#include "os.h"

class SourceMedia : public media::MediaSource {
 public:
  explicit SourceMedia(os::SourceFile& file) : file_(file) {}
  uint64_t Size() const override { return file_.Size(); }
  // ok() while no read has failed.
  const os::Error& ReadError() const { return readError_; }

 protected:
  size_t ReadRaw(uint64_t offset, void* buffer, size_t size) override {
    return file_.ReadAt(offset, buffer, size, readError_.ok() ? &readError_ : nullptr);
  }

 private:
  os::SourceFile& file_;
  os::Error readError_;
};
