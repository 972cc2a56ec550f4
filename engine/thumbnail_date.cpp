/*
 * Takes only a DateTimeOriginal that reads as a capture time; *date is overwritten even on false.
 */
#include "thumbnail_date.h"

bool ReadThumbnailDate(media::MediaSource& thumbnail, media::MediaDate* date, CaptureTime* time) {
  *date = media::ReadJpegDate(thumbnail);
  return date->Found() && date->source == media::DateSource::kExifDateTimeOriginal &&
         ReadCaptureTime(date->text, time) == CaptureField::kNone;
}
