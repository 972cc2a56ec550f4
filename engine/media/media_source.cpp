/*
 * ReadAt does the range test and the counting for both sources, so that each ReadRaw only has to
 * move bytes.
 */
#include "media_source.h"

#include <cstring>

namespace media {

namespace {

// The C library's 64-bit stream positions: fseek and ftell take a long,
// which is 32 bits on Windows.
bool SeekTo(FILE* file, uint64_t offset, int origin) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
#ifdef _WIN32
  return _fseeki64(file, static_cast<int64_t>(offset), origin) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

int64_t Tell(FILE* file) {
#ifdef _WIN32
  return _ftelli64(file);
#else
  return ftello(file);
#endif
}

}  // namespace

bool MediaSource::ReadAt(uint64_t offset, void* buffer, size_t size) {
  uint64_t total = Size();
  // Subtracting avoids a sum that could wrap: with 100 bytes in all, 20 from offset 90 fail
  // because 20 > 10.
  if (offset > total || size > total - offset) return false;
  if (size == 0) return true;
  ++reads_;
  if (size > largest_) largest_ = size;
  size_t arrived = ReadRaw(offset, buffer, size);
  // A short read still counts what arrived, though the answer is false.
  bytes_ += arrived;
  return arrived == size;
}

size_t MemoryMediaSource::ReadRaw(uint64_t offset, void* buffer, size_t size) {
  std::memcpy(buffer, data_ + offset, size);
  return size;
}

FileMediaSource::FileMediaSource(FILE* file) : file_(file), size_(0) {
  if (SeekTo(file_, 0, SEEK_END)) {
    int64_t end = Tell(file_);
    // A failed seek or tell leaves the size 0, and ReadAt then refuses every read but an empty
    // one.
    if (end > 0) size_ = static_cast<uint64_t>(end);
  }
}

size_t FileMediaSource::ReadRaw(uint64_t offset, void* buffer, size_t size) {
  if (!SeekTo(file_, offset, SEEK_SET)) return 0;
  return std::fread(buffer, 1, size, file_);
}

}  // namespace media
