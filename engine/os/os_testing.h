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

// Tests reach the naming by reservation that file systems with neither
// hard links nor a rename that refuses to replace get (POSIX; a no-op on
// Win32, whose rename never replaces).
void UseNameReservationsForTesting(bool reserveOnly);

// Tests play two machines filing into one share from one machine: the host
// written into temporary names and reservations; nullptr or "" goes back
// to the system's name.
void SetHostNameForTesting(const char* host);

// Tests play a machine whose clock is ahead of the others' by seconds: the
// time written into its temporary names, and the time it judges others'
// leftovers by.
void SetClockAheadForTesting(long long seconds);

}  // namespace os
