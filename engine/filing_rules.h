// Which files the filing takes and where it reads their dates. The default
// is the window program's: JPEG names of four spellings, an EXIF segment
// first, DateTimeOriginal only.
#pragma once

#include "clock_correction.h"

class ZoneRules;

struct FilingRules {
  // Every media kind of media_kind.h, each dated by its own reader, and
  // filed under its kind's archive extension.
  bool allKinds = false;
  // With allKinds: a file that holds no usable date takes the full date and
  // time its name holds, if any. Never the file's modification time.
  bool dateFromName = false;
  // With allKinds: a file that nothing else dates, its name and folder
  // included, takes the earlier of its modification and birth times, where
  // file_times_date.h does not refuse them.
  bool dateFromFileTimes = false;
  // With allKinds: what can't be dated is kept in the archive's undated
  // area (undated_area.h); with undatedHeld alone, a file found there with
  // the same bytes is held, and nothing is copied there.
  bool keepUndated = false;
  bool undatedHeld = false;
  // With allKinds: a folder's files are filed shot by shot (shot_filing.h),
  // each shot's files under one date and number, its companions (sidecars,
  // thumbnails, edits) beside them. Unset, each file is filed on its own and
  // a companion is passed over as no media name.
  bool shots = false;
  // With allKinds: the zone a movie whose header holds UTC is named in
  // when neither it nor its folder's photos record one (movie_zone.h);
  // nullptr for this machine's. Owned by the front end, for the drop.
  const ZoneRules* zone = nullptr;
  // With allKinds: the run's correction of a camera's clock, where given.
  ClockCorrection clock;
};
