// Whether a movie of the archive whose own date is not its name's was named
// by its shot's time, as the filing names a movie that goes with a still
// or with a thumbnail.
#pragma once

#include <string>

#include "archive_name.h"
#include "day_folder_names.h"
#include "media_date.h"

// True when the movie at path, named by named, is a Live Photo's movie of
// a still of its base in its day folder (day), or a video dated by the
// thumbnail beside it.
bool NamedByItsShot(const std::string& path, const CaptureTime& named, const media::MediaDate& date,
                    const DayFolderNames& day);
