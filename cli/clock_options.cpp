/*
 * Checks the clock options in two stages, so that bad values can be refused before a photo is
 * opened. ParseClockOptions resets the correction and reads the values; ReadClockCorrection runs
 * it first, then lets the reference photo complete the same correction.
 */
#include "clock_options.h"

#include <cstring>

namespace {

// "FILE=TIME" split at its last '=', which no time holds.
bool SplitReference(const char* value, std::string* file, std::string* time, std::string* error) {
  // Searching from the end lets the file name hold '=' itself: "a=b.jpg=2024-05-01T10:00:00" gives
  // the file "a=b.jpg".
  const char* equals = std::strrchr(value, '=');
  if (!equals || equals == value || equals[1] == '\0') {
    *error = std::string("--clock-reference ") + value +
             ": give FILE=YYYY-MM-DDTHH:MM:SS, the photo and the true time it was taken";
    return false;
  }
  file->assign(value, equals);
  time->assign(equals + 1);
  return true;
}

}  // namespace

bool ParseClockOptions(const CliOptions& options, ClockCorrection* correction, std::string* error) {
  *correction = ClockCorrection{};
  if (options.clockCamera && !ParseClockCamera(options.clockCamera, correction, error)) return false;
  if (options.clockOffset) {
    correction->given = true;
    return ParseClockOffset(options.clockOffset, &correction->seconds, error);
  }
  if (!options.clockReference) return true;
  // These locals serve only to validate the reference; nothing from them reaches the correction.
  std::string file, time;
  CaptureTime trueTime;
  return SplitReference(options.clockReference, &file, &time, error) && ParseTrueTime(time.c_str(), &trueTime, error);
}

bool ReadClockCorrection(const CliOptions& options, ClockCorrection* correction, std::string* error) {
  if (!ParseClockOptions(options, correction, error)) return false;
  if (!options.clockReference) return true;
  std::string file, time;
  CaptureTime trueTime;
  // Splits again because ParseClockOptions keeps its pieces to itself.
  SplitReference(options.clockReference, &file, &time, error);
  ParseTrueTime(time.c_str(), &trueTime, error);
  return CorrectionFromReference(file.c_str(), trueTime, correction, error);
}
