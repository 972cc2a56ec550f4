// Linked into a second zorvane-file for the fault tests: every copy is
// written under a temporary name, as on file systems without unnamed
// temporary files, so that kills can leave such names behind. Tests that
// play two machines filing into one share name each run's host by
// ZORVANE_TEST_HOST, and may set its clock ahead by ZORVANE_TEST_CLOCK_AHEAD
// seconds.
#include <cstdlib>

#include "test_settings.h"

namespace {

os::TestSettings FaultTestSettings() {
  os::TestSettings settings;
  settings.namedTempFilesOnly = true;
  const char* host = std::getenv("ZORVANE_TEST_HOST");
  settings.hostName = host ? host : "";
  const char* ahead = std::getenv("ZORVANE_TEST_CLOCK_AHEAD");
  settings.clockAheadSeconds = ahead ? std::atoll(ahead) : 0;
  return settings;
}

const bool g_bSettingsSet = (os::SetTestSettings(FaultTestSettings()), true);

}  // namespace
