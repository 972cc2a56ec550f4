// One photo or video of the archive's form in its day folder: its structure
// read through, and its own date held against its name's.
#pragma once

#include <cstdint>
#include <string>

#include "archive_findings.h"
#include "archive_name.h"
#include "clock_record.h"
#include "day_folder_names.h"
#include "media_kind.h"

// Checks the file at path, named by named, as a file of kind; day holds
// the names of its day folder. Tells each problem and note to findings;
// true when no problem was told. size: the bytes it holds (0 when it could
// not be opened). zone: for a movie named from its header's UTC time, the
// zone its name stands in and what the movie says of it, in words; else "".
// clock, where given, is the day folder's record of the clock correction
// its name was made with (clock_record.h): its own date, so corrected, is
// held against its name, and a note says so.
bool CheckArchiveMedia(const std::string& path, const CaptureTime& named, media::MediaKind kind,
                       const DayFolderNames& day, ArchiveFindings& findings, uint64_t* size, std::string* zone,
                       const ClockRecordLine* clock = nullptr);
