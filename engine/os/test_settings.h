// What only tests set: one value for the whole seam, which the product never
// sets. A test sets it while no copy is in flight (SetTestSettings checks),
// and the seam reads it only here, through the questions below.
#pragma once

#include <cstddef>
#include <string>

namespace os {

struct TestSettings {
  // Another program path, giving each case a private archive; empty: the
  // real one.
  std::string programPath;
  // Every copy under a temporary name, as on file systems without unnamed
  // temporary files (POSIX; every copy is named on Win32 anyway).
  bool namedTempFilesOnly = false;
  // The naming by reservation that file systems with neither hard links
  // nor a rename that refuses to replace get; implies namedTempFilesOnly
  // (POSIX; Win32's rename never replaces).
  bool nameReservationsOnly = false;
  // false: the Win32 side takes no short (8.3) name, as on a volume that
  // keeps none (NTFS with their creation turned off), where Wine makes one
  // for every name. No effect on POSIX.
  bool shortNames = true;
  // The host written into temporary names and reservations, to play two
  // machines filing into one share; empty: the system's name.
  std::string hostName;
  // Seconds the clock of the machine played is ahead of the others': the
  // time written into its temporary names, and the time it judges others'
  // leftovers by.
  long long clockAheadSeconds = 0;
};

// Replaces the settings. Ends the process when a copy is in flight: a copy
// begun under one setting is never finished under another.
void SetTestSettings(const TestSettings& settings);
// The settings in force, for a test to change one of them.
TestSettings CurrentTestSettings();

// What the seam asks of them.

// True when a test names the program path; *fits then tells whether it was
// copied into buf.
bool TestProgramPath(char* buf, size_t size, bool* fits);
bool UnnamedTempFilesAllowed();
bool ReplacingRenameAllowed();
bool ShortNamesTaken();
// The host a test plays, or "" for the system's.
std::string TestHostName();
// How far ahead of the others the clock of the machine a test plays is.
long long TestClockAhead();

}  // namespace os
