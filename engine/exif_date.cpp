// Reads DateTimeOriginal from the narrow JPEG/EXIF layout that cameras write:
// APP1 first, IFD0 right behind the TIFF header, then the Exif IFD and the
// date text, each at or behind the place the reader has reached. Strictly
// forward: skipping is reading, so the file is never seeked.
#include "exif_date.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "ansi_path.h"
#include "byte_source.h"
#include "os.h"

namespace {

constexpr uint16_t kTagExifIfd = 0x8769;
constexpr uint16_t kTagDateTimeOriginal = 0x9003;
constexpr size_t kEntrySize = 12;
constexpr size_t kDateSize = 19;
// File offset of the TIFF header, from which stored positions count.
constexpr uint64_t kTiffStart = 12;
// Skipped bytes pass through this much at a time: a position near 4 GiB
// must not ask for a block of that size, and must stop where the file ends.
constexpr size_t kSkipChunk = 4096;
// What one read of the file takes: room for the headers cameras write.
constexpr size_t kHeaderReadSize = 16 * 1024;

// Takes bytes in order from a source, counting them in 64 bits: a stored
// position plus a directory's length can pass 4 GiB.
class ForwardReader {
 public:
  explicit ForwardReader(ByteSource& source) : source_(source), consumed_(0), bigEndian_(false) {}

  void SetBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }

  // True when all count elements of size bytes arrived.
  bool Read(void* buffer, size_t size, size_t count) {
    if (count == 0) return true;
    size_t arrived = source_.Read(buffer, size, count);
    consumed_ += static_cast<uint64_t>(arrived) * size;
    return arrived == count;
  }

  // Consumes the bytes up to TIFF position target. False when target lies
  // behind the reader or the source ends first.
  bool SkipTo(uint32_t target) {
    uint64_t here = consumed_ - kTiffStart;
    if (target < here) return false;
    unsigned char chunk[kSkipChunk];
    for (uint64_t left = target - here; left > 0;) {
      size_t part = left < kSkipChunk ? static_cast<size_t>(left) : kSkipChunk;
      if (!Read(chunk, 1, part)) return false;
      left -= part;
    }
    return true;
  }

  // Reads a directory's entry count, its entries in one request, then
  // linkBytes more, and answers the value field of the first entry with
  // tag. 0 (which counts as missing) when nothing matched or a read failed.
  uint32_t FindInDirectory(uint16_t tag, size_t linkBytes) {
    unsigned char countBytes[2];
    if (!Read(countBytes, 1, 2)) return 0;
    size_t count = U16(countBytes);
    std::unique_ptr<unsigned char[]> entries;
    if (count > 0) {
      entries.reset(new (std::nothrow) unsigned char[count * kEntrySize]);
      if (!entries || !Read(entries.get(), kEntrySize, count)) return 0;
    }
    unsigned char link[2];
    if (!Read(link, 1, linkBytes)) return 0;
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* entry = entries.get() + i * kEntrySize;
      if (U16(entry) == tag) return U32(entry + 8);
    }
    return 0;
  }

  uint16_t U16(const unsigned char* p) const {
    return static_cast<uint16_t>(bigEndian_ ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
  }

  uint32_t U32(const unsigned char* p) const {
    uint32_t high = U16(bigEndian_ ? p : p + 2);
    uint32_t low = U16(bigEndian_ ? p + 2 : p);
    return (high << 16) | low;
  }

 private:
  ByteSource& source_;
  uint64_t consumed_;
  bool bigEndian_;
};

// Reads an open source from its first byte through a buffer: the header
// up to the date usually arrives in one read of the file, not in a dozen
// small ones.
class BufferedSource : public ByteSource {
 public:
  explicit BufferedSource(os::SourceFile& file) : file_(file) {}

  size_t Read(void* buffer, size_t size, size_t count) override {
    if (size == 0 || count == 0) return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t wanted = count <= SIZE_MAX / size ? count * size : SIZE_MAX;
    size_t taken = 0;
    while (taken < wanted) {
      if (next_ == filled_) {
        if (ended_) break;
        filled_ = file_.ReadAt(offset_, buffer_, sizeof buffer_);
        offset_ += filled_;
        next_ = 0;
        if (filled_ < sizeof buffer_) ended_ = true;
        if (filled_ == 0) break;
      }
      size_t part = filled_ - next_ < wanted - taken ? filled_ - next_ : wanted - taken;
      std::memcpy(out + taken, buffer_ + next_, part);
      next_ += part;
      taken += part;
    }
    return taken / size;
  }

 private:
  os::SourceFile& file_;
  unsigned char buffer_[kHeaderReadSize];
  uint64_t offset_ = 0;
  size_t filled_ = 0;
  size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace

bool IsJpegName(const char* path) {
  static const char* const kExtensions[] = {".jpg", ".jpeg", ".JPG", ".JPEG"};
  const char* extension = ansi_path::Extension(path);
  for (const char* accepted : kExtensions) {
    if (std::strcmp(extension, accepted) == 0) return true;
  }
  return false;
}

CExifDate::CExifDate(os::SourceFile& source)
    : m_bFound(false), m_bBigEndian(false), m_szDate(), status_(ExifReadStatus::kNoExifFirst), error_() {
  Read(source);
}

void CExifDate::Read(os::SourceFile& source) {
  BufferedSource bytes(source);
  Read(bytes);
}

CExifDate::CExifDate(ByteSource& source)
    : m_bFound(false), m_bBigEndian(false), m_szDate(), status_(ExifReadStatus::kNoExifFirst), error_() {
  Read(source);
}

void CExifDate::Read(ByteSource& source) {
  ForwardReader reader(source);
  status_ = ExifReadStatus::kNoExifFirst;

  unsigned char head[12];
  if (!reader.Read(head, 1, sizeof head)) return;
  if (std::memcmp(head, "\xFF\xD8\xFF\xE1", 4) != 0 || std::memcmp(head + 6, "Exif\0\0", 6) != 0) return;

  unsigned char tiff[8];
  if (!reader.Read(tiff, 1, sizeof tiff)) return;
  m_bBigEndian = tiff[0] == 0x4D && tiff[1] == 0x4D;
  reader.SetBigEndian(m_bBigEndian);
  if (reader.U16(tiff + 2) != 42 || reader.U32(tiff + 4) != 8) return;
  status_ = ExifReadStatus::kNoDate;

  // IFD0's link is half read here; the rest is the first skip's.
  uint32_t exifIfd = reader.FindInDirectory(kTagExifIfd, 2);
  if (exifIfd == 0 || !reader.SkipTo(exifIfd)) return;

  // The Exif IFD's link is left to the second skip.
  uint32_t date = reader.FindInDirectory(kTagDateTimeOriginal, 0);
  if (date == 0 || !reader.SkipTo(date)) return;

  m_szDate[kDateSize] = '\0';
  m_bFound = reader.Read(m_szDate, 1, kDateSize);
  if (m_bFound) status_ = ExifReadStatus::kDateFound;
}
