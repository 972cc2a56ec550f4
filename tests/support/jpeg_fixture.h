// Builds JPEG/EXIF files byte by byte for tests.
#pragma once

#include <string>

namespace testing_support {

// A photo that the reader dates: the EXIF APP1 segment first, little-endian,
// one entry in each directory, the 19-byte date text, then payload as image
// data (different payloads make different photos of the same second).
std::string MakePhoto(const std::string& date19, const std::string& payload = "");

}  // namespace testing_support
