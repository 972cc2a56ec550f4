// The TIFF structures that every reader shares: JPEG's EXIF segment, HEIF's
// Exif item, PNG's eXIf chunk, CR3's CMT2 box and TIFF files themselves all
// hold one. The capture-date walk and the structure check both go through
// TiffDirectories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "block_reader.h"
#include "media_date.h"

namespace media {

// Tags that lead from one directory to another.
constexpr uint16_t kTagExifIfd = 0x8769;

// The header and directories of a TIFF structure whose header lies at start
// and which takes length bytes of the source: every stored position counts
// from start and must lie within those bytes. Takes the standard headers
// in both byte orders and the variants of Panasonic (RW2) and Olympus (ORF)
// RAW files.
// text up to its first zero byte, without blanks at either end.
std::string TrimmedText(const char* text, size_t size);

class TiffDirectories {
 public:
  static constexpr size_t kEntrySize = 12;
  // Cameras write a few dozen entries per directory; more is damage.
  static constexpr size_t kMaxEntries = 1024;

  TiffDirectories(BlockReader& reader, uint64_t start, uint64_t length)
      : reader_(reader), start_(start), length_(length) {}

  // Reads the header; sets the byte order and *first, the first directory's
  // position. Answers what is wrong with it, or nullptr.
  const char* ReadHeader(uint32_t* first);
  // For a structure of directories with no header, in a byte order known
  // from elsewhere (an AVI stream header's EXIF).
  void SetBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }

  // Reads the directory at position: *count entries, kept until the next
  // call, and when next is given the link to the directory behind it.
  // Answers what is wrong with it, or nullptr.
  const char* ReadDirectory(uint32_t position, size_t* count, uint32_t* next = nullptr);
  const unsigned char* Entry(size_t index) const { return entries_ + index * kEntrySize; }
  // The first entry of the directory just read with tag, or nullptr.
  const unsigned char* FindEntry(size_t count, uint16_t tag) const;

  // Copies size bytes (at most kBlockSize) at position of the structure.
  bool Read(uint64_t position, void* buffer, size_t size);
  // The text of an ASCII entry (in the entry itself when it holds four
  // bytes or fewer, else where its value field points), cut to maxText
  // bytes and trimmed (TrimmedText); "" for no entry or another type.
  std::string AsciiText(const unsigned char* entry, size_t maxText);

  uint64_t Start() const { return start_; }
  uint64_t Length() const { return length_; }
  uint16_t U16(const unsigned char* p) const { return bigEndian_ ? Be16(p) : Le16(p); }
  uint32_t U32(const unsigned char* p) const { return bigEndian_ ? Be32(p) : Le32(p); }

 private:
  BlockReader& reader_;
  uint64_t start_;
  uint64_t length_;
  bool bigEndian_ = false;
  unsigned char entries_[kMaxEntries * kEntrySize];
};

enum class TiffLayout {
  kExifInIfd0,  // IFD0 leads to the Exif IFD through tag 0x8769
  kExifFirst,   // the first directory is the Exif IFD itself (CR3's CMT2)
};

// Reads the TIFF structure at start, length bytes long, to its capture
// date: DateTimeOriginal (0x9003), else DateTimeDigitized (0x9004); with
// both, DateTimeDigitized rides along as the next date.
MediaDate WalkTiff(BlockReader& reader, uint64_t start, uint64_t length, TiffLayout layout);

// The same for an EXIF record that may keep JPEG's "Exif\0\0" in front of
// its TIFF header, as some writers of PNG's eXIf and WebP's EXIF chunks do.
MediaDate WalkExifRecord(BlockReader& reader, uint64_t start, uint64_t length);

// The same from IFD0 at ifd0 of a structure whose byte order is set.
MediaDate WalkIfd0(TiffDirectories& tiff, uint32_t ifd0);

}  // namespace media
