/*
 * Keeps one process-wide TestSettings, replaced whole by SetTestSettings and read again at each
 * question, so a change shows at the next call.
 */
#include "test_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os.h"

namespace os {
namespace {

// Tests set it from static initializers of their own, so it is made on
// first use.
TestSettings& Settings() {
  static TestSettings settings;
  return settings;
}

}  // namespace

void SetTestSettings(const TestSettings& settings) {
  if (CopyHandlesInUse() != 0) {
    std::fprintf(stderr, "os::SetTestSettings: called while a copy is in flight\n");
    std::abort();
  }
  Settings() = settings;
}

TestSettings CurrentTestSettings() { return Settings(); }

bool TestProgramPath(char* buf, size_t size, bool* fits) {
  const std::string& path = Settings().programPath;
  // With no path set, neither buf nor *fits is written: *fits means something only after true.
  if (path.empty()) return false;
  *fits = path.size() < size;
  // The null is copied too: 9 characters need a size of at least 10.
  if (*fits) std::memcpy(buf, path.c_str(), path.size() + 1);
  return true;
}

// Reservations alone also rule out unnamed files, whatever namedTempFilesOnly says.
bool UnnamedTempFilesAllowed() { return !Settings().namedTempFilesOnly && !Settings().nameReservationsOnly; }

bool ReplacingRenameAllowed() { return !Settings().nameReservationsOnly; }

bool ShortNamesTaken() { return Settings().shortNames; }

std::string TestHostName() { return Settings().hostName; }

long long TestClockAhead() { return Settings().clockAheadSeconds; }

}  // namespace os
