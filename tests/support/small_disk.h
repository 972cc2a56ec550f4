// The small file system the test set-up mounts for disk-full tests.
#pragma once

#include <string>

namespace testing_support {

// The folder of the small disk (tests/engine/small_disk.sh), as this
// build's paths name it: the set-up mounts it (as root) and names it in
// ZORVANE_SMALL_DISK; Windows programs under Wine reach it through Z:.
// Empty when there is none.
std::string SmallDisk();

}  // namespace testing_support
