// Builds JPEG/EXIF files byte by byte for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A part of the layout that an entry's value may lead to; the builder fills
// in the position where it put that part.
enum class Target { kNone, kExifIfd, kDate };

// One 12-byte directory entry. value is written as given unless target
// names a part of the layout.
struct ExifEntry {
  uint16_t tag;
  uint32_t value = 0;
  uint16_t type = 4;
  uint32_t count = 1;
  Target target = Target::kNone;
};

ExifEntry ExifIfdPointer();  // tag 0x8769, leading to the Exif IFD
ExifEntry DatePointer();     // tag 0x9003, leading to the date text

// Every byte of a photo in the order the reader meets it. The defaults make
// the sound little-endian photo with one entry in each directory; a test
// changes the fields it is about.
struct ExifLayout {
  std::string markers{"\xFF\xD8\xFF\xE1", 4};  // everything in front of the APP1 length
  std::string app1Length{"\0\0", 2};
  std::string exifId{"Exif\0\0", 6};
  // Byte-order mark, magic number, IFD0's position. The numbers written
  // below are big-endian when it begins with MM.
  std::string tiffHeader{"II\x2A\0\x08\0\0\0", 8};
  size_t ifd0Gap = 0;  // zero bytes between the TIFF header and IFD0
  std::vector<ExifEntry> ifd0{ExifIfdPointer()};
  std::string ifd0Link{"\0\0\0\0", 4};
  size_t exifIfdGap = 0;  // zero bytes between IFD0's link and the Exif IFD
  std::vector<ExifEntry> exifIfd{DatePointer()};
  std::string exifIfdLink{"\0\0\0\0", 4};
  size_t dateGap = 0;  // zero bytes between the Exif IFD's link and the date
  std::string date = "2024:01:02 03:04:05";
  std::string tail;  // whatever follows the date
  size_t length = std::string::npos;  // the file is cut to this many bytes
};

std::string BuildJpeg(const ExifLayout& layout);

// A photo that the reader dates: the EXIF APP1 segment first, little-endian,
// one entry in each directory, the 19-byte date text, then payload as image
// data (different payloads make different photos of the same second).
std::string MakePhoto(const std::string& date19, const std::string& payload = "");

}  // namespace testing_support
