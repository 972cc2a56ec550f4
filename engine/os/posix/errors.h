// Errors of the POSIX side, built from errno where the call failed.
#pragma once

#include "os.h"

namespace os {

// The failure of errno value err, met while doing context (on path, when
// given): the system's words (strerror) and their kind.
Error SystemError(int err, const char* context, const char* path = nullptr);

}  // namespace os
