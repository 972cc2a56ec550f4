// The correction of a camera's clock that --clock-offset, --clock-camera
// and --clock-reference give a run (engine/clock_correction.h).
#pragma once

#include <string>

#include "clock_correction.h"
#include "options.h"

// The options' values read: the offset's span and the camera, and the
// reference's true time; not its photo, which ReadClockCorrection reads.
// False, with why, for a value of no such form.
bool ParseClockOptions(const CliOptions& options, ClockCorrection* correction, std::string* error);

// The run's correction, the reference photo read where one is named: none
// (given false) without the options. False, with why.
bool ReadClockCorrection(const CliOptions& options, ClockCorrection* correction, std::string* error);
