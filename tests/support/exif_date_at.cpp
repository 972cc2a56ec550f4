/*
 * Reads a JPEG's EXIF date by path, or builds a date from an empty source and fills in why there
 * was none.
 */
#include "exif_date_at.h"

#include <cstdio>

#include "byte_source.h"
#include "os.h"

namespace testing_support {

CExifDate ExifDateAt(const char* path) {
  os::SourceFile source;
  os::Error error;
  // The name is tested first, so a file with another name isn't opened and error holds nothing for
  // it.
  if (IsJpegName(path) && source.Open(path, nullptr, &error)) return CExifDate(source);
  MemoryByteSource nothing(nullptr, 0);
  CExifDate date(nothing);
  if (!IsJpegName(path)) {
    date.status_ = ExifReadStatus::kNotJpegName;
  } else {
    std::snprintf(date.error_, sizeof date.error_, "%s", error.reason().c_str());
    date.status_ = error.kind() == os::ErrorKind::kNotRegular ? ExifReadStatus::kNotRegularFile : ExifReadStatus::kUnreadable;
  }
  return date;
}

}  // namespace testing_support
