// Filing one photo into the archive:
// <root>/YYYY/MM/DD/YYYYMMDD-HHMMSS-NN.jpg, where NN (00 to 999) tells apart
// different photos of one second. Sources are only read; archive files are
// never replaced.
#pragma once

// Photos are filed within a drop (ScopedDrop), whose session batches their
// copies.
#include "drop.h"

// True when the photo at sourcePath is in the archive afterwards: copied now
// under the first free number, or found identical under a number before it.
// Within the drop open on this thread a written copy is named with the
// drop's next batch, so true then means the copy is on its way. Outside a
// drop, FilePhoto is a drop of its own with the default settings: the copy
// is named and flushed before it answers, false when that failed.
bool FilePhoto(const char* sourcePath);
