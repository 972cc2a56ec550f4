// Where a forward reader takes its bytes from: an open file, or a block of
// memory (so the same reading logic runs over files and over test input).
#pragma once

#include <cstddef>
#include <cstdio>

class CByteSource {
 public:
  virtual ~CByteSource() = default;
  // Reads up to count elements of size bytes each into buffer and answers
  // how many whole elements arrived, as fread does.
  virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
};

// Reads an open stream; the caller opens and closes it.
class CFileByteSource : public CByteSource {
 public:
  explicit CFileByteSource(FILE* file) : m_pFile(file) {}
  size_t Read(void* buffer, size_t size, size_t count) override;

 private:
  FILE* m_pFile;
};

// Reads a block of memory from its first byte on; the block must outlive it.
class CMemoryByteSource : public CByteSource {
 public:
  CMemoryByteSource(const void* data, size_t size)
      : m_pData(static_cast<const unsigned char*>(data)), m_nSize(size), m_nPos(0) {}
  size_t Read(void* buffer, size_t size, size_t count) override;

  // How many bytes have been taken so far.
  size_t Consumed() const { return m_nPos; }

 private:
  const unsigned char* m_pData;
  size_t m_nSize;
  size_t m_nPos;
};
