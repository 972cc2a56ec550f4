#include "byte_source.h"

#include <cstring>

size_t CFileByteSource::Read(void* buffer, size_t size, size_t count) {
  return std::fread(buffer, size, count, m_pFile);
}

size_t CMemoryByteSource::Read(void* buffer, size_t size, size_t count) {
  if (size == 0 || count == 0) return 0;
  // Like fread: the bytes of a last, partial element are taken too.
  size_t left = m_nSize - m_nPos;
  size_t bytes = count <= left / size ? count * size : left;
  if (bytes > 0) std::memcpy(buffer, m_pData + m_nPos, bytes);
  m_nPos += bytes;
  return bytes / size;
}
