// Linked into a second zorvane-file for the fault tests: every copy is
// written under a temporary name, as on file systems without unnamed
// temporary files, so that kills can leave such names behind. Tests that
// play two machines filing into one share name each run's host by
// ZORVANE_TEST_HOST, and may set its clock ahead by ZORVANE_TEST_CLOCK_AHEAD
// seconds.
#include <cstdlib>

#include "os.h"
#include "os_testing.h"

namespace {

const bool g_bNamedTemps = (os::UseNamedTempFilesForTesting(true), true);
const bool g_bTestHost = (os::SetHostNameForTesting(std::getenv("ZORVANE_TEST_HOST")), true);
const bool g_bTestClock = (os::SetClockAheadForTesting(std::getenv("ZORVANE_TEST_CLOCK_AHEAD")
                                                           ? std::atoll(std::getenv("ZORVANE_TEST_CLOCK_AHEAD"))
                                                           : 0),
                           true);

}  // namespace
