#include "byte_source.h"

#include <cstring>

size_t FileByteSource::Read(void* buffer, size_t size, size_t count) {
  return std::fread(buffer, size, count, file_);
}

size_t MemoryByteSource::Read(void* buffer, size_t size, size_t count) {
  if (size == 0 || count == 0) return 0;
  // Like fread: the bytes of a last, partial element are taken too.
  size_t left = size_ - pos_;
  size_t bytes = count <= left / size ? count * size : left;
  if (bytes > 0) std::memcpy(buffer, data_ + pos_, bytes);
  pos_ += bytes;
  return bytes / size;
}
