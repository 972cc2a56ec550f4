// A correction of a camera's clock for one run: a span added to the time
// read from inside each photo and video of the camera (or of every camera),
// so that its name carries the true time. Nothing in the file changes: the
// correction is recorded beside the day folder's sums (clock_record.h).
#pragma once

#include <cstdint>
#include <string>

#include "archive_name.h"
#include "camera_identity.h"
#include "media_date.h"

namespace os {
class SourceFile;
}

struct ClockCorrection {
  bool given = false;
  int64_t seconds = 0;  // added to the camera's time
  // The camera it is for; every camera when both are "". cameraName is
  // "MAKE MODEL" (or the model alone) as EXIF names them, serial the body's
  // serial number.
  std::string cameraName;
  std::string serial;

  // True when the correction is for the camera identity names.
  bool IsFor(const media::CameraIdentity& identity) const;
  // "every camera", "camera NIKON CORPORATION NIKON D750", "camera serial 4012345".
  std::string CameraText() const;
};

// A date read from inside the file, by the camera's clock, which a
// correction moves; never one taken from a name or a Takeout JSON.
bool IsCameraClockDate(media::DateSource source);

// Reads "±[D ]HH:MM[:SS]" ("+01:00", "-0 00:30:15", "+1 02:00"): hours up
// to 23, minutes and seconds up to 59, days up to 3660. False, with why.
bool ParseClockOffset(const char* text, int64_t* seconds, std::string* error);

// "+01:00", "-00:30:15", "+1 02:00": the form ParseClockOffset reads.
std::string ClockOffsetText(int64_t seconds);

// Reads "--clock-camera"'s value: "serial=NNN", else "MAKE MODEL" (or the
// model alone). False, with why, for an empty one.
bool ParseClockCamera(const char* text, ClockCorrection* correction, std::string* error);

// Reads "YYYY-MM-DDTHH:MM:SS" (a blank for the T is taken too). False, with
// why.
bool ParseTrueTime(const char* text, CaptureTime* time, std::string* error);

// The date text moved by seconds; false when the moved time is out of the
// archive's range.
bool ShiftDateText(const char (&date)[20], int64_t seconds, char (&moved)[20]);

// The capture time moved by seconds (any span: the calendar is walked).
CaptureTime ShiftCaptureTime(const CaptureTime& t, int64_t seconds);

// The correction that one photo, at path, taken at trueTime, gives its
// camera: the true time less the time its own clock wrote. Unless
// correction already names a camera, it is for the photo's (its serial
// where written, else its make and model). False, with why: no date by the
// camera's clock inside it, no camera named, a file that can't be read.
bool CorrectionFromReference(const char* path, const CaptureTime& trueTime, ClockCorrection* correction,
                             std::string* error);
