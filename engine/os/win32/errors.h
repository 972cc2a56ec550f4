// Errors of the Win32 side, built from GetLastError where the call failed.
#pragma once

#include <windows.h>

#include "os.h"

namespace os {

// The failure of system error code err, met while doing context (on path,
// when given): the system's words and their kind.
Error SystemError(DWORD err, const char* context, const char* path = nullptr);

}  // namespace os
