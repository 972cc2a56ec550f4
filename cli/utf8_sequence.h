// UTF-8 read byte by byte, for text that may hold any bytes (a POSIX name).
#pragma once

#include <cstddef>

// The length of the valid UTF-8 sequence at p, or 0 (overlong forms,
// surrogates and values past U+10FFFF are not valid). Reads no further than
// a terminating NUL, which is no continuation byte.
size_t Utf8SequenceLength(const unsigned char* p);
