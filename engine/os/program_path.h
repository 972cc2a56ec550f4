// The program path that tests name in place of the real one (see
// os::SetProgramPathForTesting); both sides of the seam consult it first.
#pragma once

#include <cstddef>

namespace os {

// True when a test has named the program path; *fits then tells whether it
// was copied into buf.
bool TestProgramPath(char* buf, size_t size, bool* fits);

}  // namespace os
