#include "jpeg_fixture.h"

namespace testing_support {

std::string MakePhoto(const std::string& date19, const std::string& payload) {
  static const unsigned char head[] = {
      0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x00, 'E', 'x', 'i', 'f', 0, 0,  // SOI, APP1, "Exif\0\0"
      'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,                  // TIFF header, IFD0 at 8
      0x01, 0x00,                                                     // IFD0: one entry
      0x69, 0x87, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1A, 0x00, 0x00, 0x00,  // Exif IFD at 26
      0x00, 0x00, 0x00, 0x00,                                         // IFD0 link
      0x01, 0x00,                                                     // Exif IFD: one entry
      0x03, 0x90, 0x02, 0x00, 0x14, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00,  // date at 44
      0x00, 0x00, 0x00, 0x00,                                         // Exif IFD link
  };
  std::string bytes(reinterpret_cast<const char*>(head), sizeof head);
  bytes += date19.substr(0, 19);
  bytes.append(19 - (date19.size() < 19 ? date19.size() : 19), ' ');
  bytes += '\0';
  bytes += "\xFF\xDB";  // image data follows
  bytes += payload;
  bytes += "\xFF\xD9";
  return bytes;
}

}  // namespace testing_support
