// Which date folders a drop knows to stand, by date rather than by path: a
// fixed table of one bit per year, month and day a capture time can name,
// so that what a drop remembers of its folders does not grow with them.
#pragma once

#include <vector>

#include "archive_name.h"

class DateFolderMarks {
 public:
  DateFolderMarks();

  // levels: 1 the year folder of t, 2 its month folder, 3 its day folder.
  // A time out of the archive's range is never marked.
  bool Has(const CaptureTime& t, int levels) const;
  void Mark(const CaptureTime& t, int levels);
  void Clear(const CaptureTime& t, int levels);

 private:
  std::vector<bool> marks_;
};
