// The CRC-32 that PNG chunks (and zlib and ZIP) carry: the reflected
// polynomial 0xEDB88320, started from and finished with all ones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

uint32_t Crc32(const unsigned char* data, size_t size);

}  // namespace media
