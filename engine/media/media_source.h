// Random access to the bytes of one file or one block of memory, for the
// capture-date readers of every media kind. Every read is counted, so tests
// and benchmarks can tell how little a reader takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace media {

class MediaSource {
 public:
  virtual ~MediaSource() = default;

  // The number of bytes there are.
  virtual uint64_t Size() const = 0;

  // Reads exactly size bytes from offset on. False, with nothing promised
  // about buffer, when they do not all lie within Size() or do not arrive.
  bool ReadAt(uint64_t offset, void* buffer, size_t size);

  // How many reads were asked of the underlying bytes, and how many bytes.
  uint64_t Reads() const { return reads_; }
  uint64_t BytesRead() const { return bytes_; }
  size_t LargestRead() const { return largest_; }

 protected:
  // Reads size bytes at offset, already known to lie within Size(); answers
  // how many arrived.
  virtual size_t ReadRaw(uint64_t offset, void* buffer, size_t size) = 0;

 private:
  uint64_t reads_ = 0;
  uint64_t bytes_ = 0;
  size_t largest_ = 0;
};

// A block of memory that must outlive the source.
class MemoryMediaSource : public MediaSource {
 public:
  MemoryMediaSource(const void* data, size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }

 protected:
  size_t ReadRaw(uint64_t offset, void* buffer, size_t size) override;

 private:
  const unsigned char* data_;
  size_t size_;
};

// An open stream, read with 64-bit positions; the caller opens and closes
// it. Its size is taken once, when the source is made.
class FileMediaSource : public MediaSource {
 public:
  explicit FileMediaSource(FILE* file);
  uint64_t Size() const override { return size_; }

 protected:
  size_t ReadRaw(uint64_t offset, void* buffer, size_t size) override;

 private:
  FILE* file_;
  uint64_t size_;
};

}  // namespace media
