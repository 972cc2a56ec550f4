// The capture date of one photograph, read from its EXIF record.
#pragma once

class CByteSource;

// How far a read got, for front ends that say why a file was passed over.
enum ExifReadStatus {
  EXIF_DATE_FOUND,
  EXIF_NOT_JPEG_NAME,     // the name does not end in .jpg or .jpeg
  EXIF_NOT_REGULAR_FILE,  // a FIFO, socket, device: never read
  EXIF_UNREADABLE,        // the file could not be opened
  EXIF_NO_EXIF_FIRST,     // the file does not begin with an EXIF segment
  EXIF_NO_DATE,           // the EXIF record holds no capture date
};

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
  ExifReadStatus m_nStatus;
  // The system's message when the file could not be opened, else empty.
  char m_szError[256];

 private:
  void Read(CByteSource& source);
};
