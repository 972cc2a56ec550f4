/*
 * Lays out a photo from fields a test can change one by one, so a damaged file differs from the
 * sound one just where intended. BuildJpeg first works out where the directories and the date will
 * stand, then appends the parts in that same order, filling these positions into entries that ask
 * for them. MakePhoto sets the date and tail of a default layout and passes it to BuildJpeg.
 */
#include "jpeg_fixture.h"

namespace testing_support {
namespace {

constexpr size_t ENTRY_SIZE = 12;

// Appends numbers in one byte order.
class ByteWriter {
 public:
  ByteWriter(std::string* out, bool bigEndian) : out_(out), bigEndian_(bigEndian) {}

  void U16(uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    Put(b, 2);
  }
  void U32(uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    Put(b, 4);
  }

 private:
  void Put(const unsigned char* bigEndian, size_t n) {
    // The bytes arrive most significant first and are taken backwards for little-endian: 0x8769
    // becomes 69 87.
    for (size_t i = 0; i < n; ++i) *out_ += static_cast<char>(bigEndian_ ? bigEndian[i] : bigEndian[n - 1 - i]);
  }

  std::string* out_;
  bool bigEndian_;
};

}  // namespace

ExifEntry ExifIfdPointer() { return {0x8769, 0, 4, 1, Target::kExifIfd}; }
ExifEntry DatePointer() { return {0x9003, 0, 2, 20, Target::kDate}; }

std::string BuildJpeg(const ExifLayout& layout) {
  // Positions count from the TIFF header's first byte.
  const size_t ifd0 = layout.tiffHeader.size() + layout.ifd0Gap;
  // With the defaults IFD0 stands at 8, the Exif IFD at 8 + 2 + 12 + 4 = 26 and the date at 26 + 2
  // + 12 + 4 = 44. Gaps and links count too, so a change to the writing order below needs the same
  // change here.
  const size_t exifIfd = ifd0 + 2 + ENTRY_SIZE * layout.ifd0.size() + layout.ifd0Link.size() + layout.exifIfdGap;
  const size_t date = exifIfd + 2 + ENTRY_SIZE * layout.exifIfd.size() + layout.exifIfdLink.size() + layout.dateGap;

  std::string bytes = layout.markers + layout.app1Length + layout.exifId + layout.tiffHeader;
  ByteWriter writer(&bytes, layout.tiffHeader.compare(0, 2, "MM") == 0);
  auto writeDirectory = [&](const std::vector<ExifEntry>& entries, const std::string& link) {
    writer.U16(static_cast<uint16_t>(entries.size()));
    for (const ExifEntry& e : entries) {
      writer.U16(e.tag);
      writer.U16(e.type);
      writer.U32(e.count);
      writer.U32(e.target == Target::kExifIfd ? static_cast<uint32_t>(exifIfd)
                 : e.target == Target::kDate  ? static_cast<uint32_t>(date)
                                              : e.value);
    }
    bytes += link;
  };

  bytes.append(layout.ifd0Gap, '\0');
  writeDirectory(layout.ifd0, layout.ifd0Link);
  bytes.append(layout.exifIfdGap, '\0');
  writeDirectory(layout.exifIfd, layout.exifIfdLink);
  bytes.append(layout.dateGap, '\0');
  bytes += layout.date;
  bytes += layout.tail;
  // The cut comes last, so positions may point past the end of a shortened file.
  return bytes.substr(0, layout.length);
}

std::string MakePhoto(const std::string& date19, const std::string& payload) {
  ExifLayout layout;
  layout.date = date19.substr(0, 19);
  // Short dates are padded to 19 characters, which with the zero opening the tail make the 20 that
  // DatePointer announces.
  layout.date.resize(19, ' ');
  layout.tail = std::string("\0\xFF\xDB", 3) + payload + "\xFF\xD9";  // the text's zero, then image data
  return BuildJpeg(layout);
}

}  // namespace testing_support
