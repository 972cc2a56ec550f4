// Errors of the POSIX side, built from errno where the call failed.
#pragma once

#include "fail.h"

namespace os {

// The failure of errno value err, met while doing context (on path, when
// given): the system's words and their kind, as PosixError(context, errno).
Error SystemError(int err, const char* context, const char* path = nullptr);

}  // namespace os
