// The EXIF capture date of the file at path, opened for this read alone and
// closed when it returns.
#pragma once

#include "exif_date.h"

namespace testing_support {

// Not found (m_bFound false) for a name that is no JPEG name and for a file
// that can't be opened; status_ and error_ tell which.
CExifDate ExifDateAt(const char* path);

}  // namespace testing_support
