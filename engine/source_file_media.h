// The capture-date readers' view of the filing's one open of a source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media_source.h"
#include "os.h"

class SourceFileMedia : public media::MediaSource {
 public:
  explicit SourceFileMedia(os::SourceFile& file) : file_(file) {}
  uint64_t Size() const override { return file_.Size(); }

 protected:
  size_t ReadRaw(uint64_t offset, void* buffer, size_t size) override { return file_.ReadAt(offset, buffer, size); }

 private:
  os::SourceFile& file_;
};
