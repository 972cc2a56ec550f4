// A photo filed before under another second than this run would give it:
// by its camera's own clock where this run corrects it, or corrected where
// this run does not (or corrects it otherwise). Such a photo is held by its
// content under that second, never filed twice: the seconds looked at are
// its camera's own and those the archive's recorded corrections
// (clock_record.h) and this run's move it to.
#pragma once

#include <cstdint>
#include <string>

#include "archive_name.h"
#include "filing_steps.h"
#include "os.h"

class DropSession;

// The time the camera's clock wrote for the photo dated.
CaptureTime CameraTimeOf(const DatedSource& dated);

// The second the photo at sourcePath, open in source, is to be filed
// under: t, or another second whose names hold its bytes already, at any
// number (DropSession::NumberHolding; those of this drop counted). Only
// with every kind's rules: the window's look at t alone.
CaptureTime SecondHoldingPhoto(DropSession& drop, const char* sourcePath, os::SourceFile& source,
                               const DatedSource& dated, const CaptureTime& t);

// How far the second filedAt lies from the camera's time of dated.
int64_t ClockSpan(const DatedSource& dated, const CaptureTime& filedAt);

// Tells the drop the record a copy of the file at sourcePath is to be kept
// with where its name's time is its camera's moved by span (not 0).
void NoteCorrectedName(DropSession& drop, const char* sourcePath, const DatedSource& dated, int64_t span);

// Where a name's time is the camera's moved by span: the decision says by
// how much, and its detail why; where a correction was asked for and the
// file is held under its camera's own time, the detail says so.
void MarkClock(const DatedSource& dated, int64_t span, Decision* decision);
