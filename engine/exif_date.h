// The capture date of one photograph, read from its EXIF record.
#pragma once

class CByteSource;

class CExifDate {
 public:
  // Does the whole read: when it returns the file is closed, every buffer is
  // released, and m_bFound tells whether m_szDate holds the 19 date bytes.
  explicit CExifDate(const char* path);

  // The same read over bytes that are already at hand, from the file's first
  // byte on; no extension test. Takes nothing behind the 19 date bytes.
  explicit CExifDate(CByteSource& source);

  bool m_bFound;
  bool m_bBigEndian;
  char m_szDate[20];

 private:
  void Read(CByteSource& source);
};
