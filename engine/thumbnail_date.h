// A video dated by its thumbnail: a camera writes its own clock's time into
// the small JPEG (.THM) it writes beside a video, where the movie header
// may hold that time as if it were UTC.
#pragma once

#include "archive_name.h"
#include "media_date.h"
#include "media_source.h"

// Where the date of a video dated by its thumbnail came from.
constexpr char kThumbnailDateSource[] = "thm:DateTimeOriginal";
// The zone its name is made with: none, the camera's clock as it stands.
constexpr char kThumbnailZone[] = "its thumbnail's wall clock, the camera's";

// Reads the thumbnail's EXIF DateTimeOriginal into date and time; false
// when it holds none, or one out of range.
bool ReadThumbnailDate(media::MediaSource& thumbnail, media::MediaDate* date, CaptureTime* time);
