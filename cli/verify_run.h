// --verify: the archive check from the command line.
#pragma once

#include "options.h"

// Checks the options' archive, printing its problems and a summary;
// returns the exit status.
int RunVerify(const CliOptions& options);
