// Wide text in the ANSI code page, only where it is exact.
#pragma once

#include <cstddef>

namespace os {

// The ANSI form of wide into out, only when it leads back to the very same
// text: no best-fit stand-ins, no default character. False also when it
// does not fit in size bytes.
bool ToAnsiExact(const wchar_t* wide, char* out, size_t size);

}  // namespace os
