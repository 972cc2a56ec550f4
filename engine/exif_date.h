// The capture date of one photograph, read from its EXIF record.
#pragma once

class ByteSource;

namespace os {
class SourceFile;
}

// True when path ends in one of the four JPEG name spellings the reader
// takes: .jpg, .jpeg, .JPG, .JPEG.
bool IsJpegName(const char* path);

// How far a read got, for front ends that say why a file was passed over.
enum class ExifReadStatus {
  kDateFound,
  kNotJpegName,     // the name does not end in .jpg or .jpeg
  kNotRegularFile,  // a FIFO, socket, device: never read
  kUnreadable,      // the file could not be opened
  kNoExifFirst,     // the file does not begin with an EXIF segment
  kNoDate,          // the EXIF record holds no capture date
};

class CExifDate {
 public:
  // Reads through a source the caller opened, which stays open for its
  // further reads; no name test. m_bFound tells whether m_szDate holds the
  // 19 date bytes.
  explicit CExifDate(os::SourceFile& source);

  // The same read over bytes that are already at hand, from the file's first
  // byte on; no extension test. Takes nothing behind the 19 date bytes.
  explicit CExifDate(ByteSource& source);

  bool m_bFound;
  bool m_bBigEndian;
  char m_szDate[20];
  ExifReadStatus status_;
  // The system's message when the file could not be opened, what stands
  // there ("FIFO", "character device", ...) when it is no regular file,
  // else empty.
  char error_[256];

 private:
  void Read(os::SourceFile& source);
  void Read(ByteSource& source);
};
