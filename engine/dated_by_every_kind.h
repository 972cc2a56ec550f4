// Whether a JPEG that the window's rules pass over holds a date that the
// rules of every kind (zorvane-file's) take from inside it: its EXIF record
// behind a JFIF or other segment, DateTimeDigitized only, or a JPEG under a
// name of another spelling (.jpe, .jfif, .Jpg) or of another kind (.png). The window files by its own rules
// all the same; this only lets it say what it passed over.
#pragma once

#include "filing_observer.h"

// True when report is a file passed over by the window's rules whose name
// is a media name, whose bytes are a JPEG's and whose inside (or Google
// Takeout JSON) gives a usable date. Opens and reads the file only for those reasons and
// names; false when it cannot be read.
bool DatedByEveryKind(const FilingReport& report);
