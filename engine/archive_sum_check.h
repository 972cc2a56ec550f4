// The sums' part of the archive check, one day folder at a time: each file
// read to its end and held against the sum its folder keeps for it before
// its structure is checked, so that the sum's diagnosis wins (a changed
// byte is damage, whatever fault of structure it then looks like), and the
// sums left over told as files gone.
#pragma once

#include <string>
#include <vector>

#include "archive_findings.h"
#include "day_folder_sum_check.h"
#include "media_kind.h"

class ArchiveSumCheck {
 public:
  explicit ArchiveSumCheck(ArchiveFindings& findings) : findings_(findings) {}

  // Reads the sums kept in the day folder; tells when they can't be read.
  void StartDayFolder(const std::string& folder);
  // Holds the file at path, named name, against its sum. Tells damage, an
  // edit to a sidecar (tools write edits there) or a file that can't be
  // read, and false when nothing more is to be checked of it. While its
  // structure is then checked, a fault is told as one it was filed with
  // when its bytes are those of its sum.
  bool Before(const std::string& path, const std::string& name, media::MediaKind kind, bool sidecar);
  // After the structure check: structureFault when it told anything
  // against the file. Tells a file with nothing against it as good (and
  // so, when it has no sum, as unsealed), and counts it among the
  // unsealed when it has no sum.
  // goodDetail: what a file with nothing wrong is told with, or "".
  void After(const std::string& path, media::MediaKind kind, bool structureFault, const std::string& goodDetail = "");
  // Tells every sum whose file is not among names (the folder's, sorted).
  void EndDayFolder(const std::vector<std::string>& names);

 private:
  ArchiveFindings& findings_;
  DayFolderSumCheck sums_;
  std::string folder_;
  bool sumsRead_ = false;
  SumMatch match_ = SumMatch::kNoSum;
  bool sidecar_ = false;
};
