// The seam's test settings changed one at a time, the others kept
// (os::SetTestSettings, which checks that no copy is in flight).
#pragma once

#include <string>

#include "os.h"
#include "test_settings.h"

namespace testing_support {

// "" goes back to the real program path.
void UseProgramPath(const std::string& path);
void UseNamedTempFilesOnly(bool namedOnly);
void UseNameReservationsOnly(bool reserveOnly);
void UseShortNames(bool use);
// nullptr or "" goes back to the system's name.
void UseHostName(const char* host);

// The three steps' first for the source at path, opened for this copy
// alone.
bool WriteCopyOf(os::CopyJob& job, const char* source, const char* folder, os::Error* error = nullptr);

}  // namespace testing_support
