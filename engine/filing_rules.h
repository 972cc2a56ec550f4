// Which files the filing takes and where it reads their dates. The default
// is the window program's: JPEG names of four spellings, an EXIF segment
// first, DateTimeOriginal only.
#pragma once

#include "clock_correction.h"

struct FilingRules {
  // Every media kind of media_kind.h, each dated by its own reader, and
  // filed under its kind's archive extension.
  bool allKinds = false;
  // With allKinds: a file that holds no usable date takes the full date and
  // time its name holds, if any. Never the file's modification time.
  bool dateFromName = false;
  // With allKinds: a folder's files are filed shot by shot (shot_filing.h),
  // each shot's files under one date and number, its companions (sidecars,
  // thumbnails, edits) beside them. Unset, each file is filed on its own and
  // a companion is passed over as no media name.
  bool shots = false;
  // With allKinds: the run's correction of a camera's clock, where given.
  ClockCorrection clock;
};
