// Where a forward reader takes its bytes from: an open file, or a block of
// memory (so the same reading logic runs over files and over test input).
#pragma once

#include <cstddef>
#include <cstdio>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to count elements of size bytes each into buffer and answers
  // how many whole elements arrived, as fread does.
  virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
};

// Reads an open stream; the caller opens and closes it.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(FILE* file) : file_(file) {}
  size_t Read(void* buffer, size_t size, size_t count) override;

 private:
  FILE* file_;
};

// Reads a block of memory from its first byte on; the block must outlive it.
class MemoryByteSource : public ByteSource {
 public:
  MemoryByteSource(const void* data, size_t size)
      : data_(static_cast<const unsigned char*>(data)), size_(size), pos_(0) {}
  size_t Read(void* buffer, size_t size, size_t count) override;

  // How many bytes have been taken so far.
  size_t Consumed() const { return pos_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t pos_;
};
