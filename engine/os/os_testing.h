// Hooks of the seam for tests only; the product never calls them.
#pragma once

namespace os {

// Tests give each case a private archive by naming another program path;
// nullptr goes back to the real one.
void SetProgramPathForTesting(const char* path);

// Tests reach the named temporary files that file systems without unnamed
// ones get; a no-op where every copy is named anyway.
void UseNamedTempFilesForTesting(bool namedOnly);

// false: the Win32 side takes no short (8.3) name, as on a volume that
// keeps none (NTFS with their creation turned off), where Wine makes one for
// every name; true goes back to taking them. A no-op on POSIX.
void UseShortNamesForTesting(bool use);

}  // namespace os
