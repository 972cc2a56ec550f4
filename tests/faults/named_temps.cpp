// Linked into a second zorvane-file for the fault tests: every copy is
// written under a temporary name, as on file systems without unnamed
// temporary files, so that kills can leave such names behind.
#include "os.h"
#include "os_testing.h"

namespace {

const bool g_bNamedTemps = (os::UseNamedTempFilesForTesting(true), true);

}  // namespace
