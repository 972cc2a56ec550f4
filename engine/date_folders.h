// The year, month and day folders of a capture date below the archive root.
#pragma once

#include "app_path.h"
#include "archive_name.h"
#include "date_folder_marks.h"
#include "filing_failure.h"

// The archive path of the year (levels 1), month (2) or day (3) folder of t.
// False when it does not fit.
bool MakeDateFolderPath(const CaptureTime& t, int levels, char (&path)[kPathBufferSize]);

// Makes the year, month and day folders of t, one level at a time. False at
// the first that does not stand afterwards, with why in *failure. Without
// make (a dry run) nothing is made: true when nothing but missing folders
// stands in the way, so that a real run could.
// Folders marked in *known (when given) are taken as standing, and those
// that stand afterwards are marked; *madeDay (when given) tells whether the day
// folder was made by this call.
bool MakeDateFoldersOf(const CaptureTime& t, bool make, FilingFailure* failure,
                       DateFolderMarks* known = nullptr, bool* madeDay = nullptr);
