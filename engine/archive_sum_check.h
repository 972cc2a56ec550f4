// The sums' part of the archive check, one day folder at a time: each file
// read to its end and held against the sum its folder keeps for it before
// its structure is checked, so that the sum's diagnosis wins (a changed
// byte is damage, whatever fault of structure it then looks like), and the
// sums left over told as files gone. Sealing keeps the sum of a sound file
// that has none; a scrub passes over a file found sound lately, and
// remembers each it finds sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_findings.h"
#include "check_times.h"
#include "day_folder_sum_check.h"
#include "media_kind.h"
#include "sum_store.h"

class ArchiveSumCheck {
 public:
  ArchiveSumCheck(ArchiveFindings& findings, const ArchiveCheckSettings& settings);

  // Reads the sums kept in the day folder, whose names (sorted) are
  // given; tells when they can't be read.
  void StartDayFolder(const std::string& folder, const std::vector<std::string>& names);
  // Holds the file at path, named name, against its sum. Tells damage, an
  // edit to a sidecar (tools write edits there) or a file that can't be
  // read, and false when nothing more is to be checked of it (and so when
  // a scrub passes over it: PassedOver). While its structure is then
  // checked, a fault is told as one it was filed with when its bytes are
  // those of its sum.
  bool Before(const std::string& path, const std::string& name, media::MediaKind kind, bool sidecar);
  // After the structure check: structureFault when it told anything
  // against the file. Tells a file with nothing against it as good (and
  // so, when it has no sum, as unsealed, or seals it), and counts it among
  // the unsealed when it has no sum. goodDetail: what a file with nothing
  // wrong is told with, or "".
  void After(const std::string& path, media::MediaKind kind, bool structureFault, const std::string& goodDetail = "");
  // True when the last Before passed over a file found sound lately.
  bool PassedOver() const { return passedOver_; }
  // Tells every sum whose file is not among names (the folder's, sorted),
  // and keeps what sealing and the scrub found.
  void EndDayFolder(const std::vector<std::string>& names);

 private:
  std::vector<std::string> ToRead(const std::vector<std::string>& names) const;
  void Seal(const std::string& path, media::MediaKind kind);
  void KeepSeals();

  ArchiveFindings& findings_;
  const ArchiveCheckSettings& settings_;
  const int64_t now_;
  DayFolderSumCheck sums_;
  DayFolderCheckTimes checkTimes_;
  SumWriter writer_;
  std::vector<SumLine> seals_;  // sums taken, not yet kept
  std::string folder_;
  std::string name_;
  uint64_t size_ = 0;
  bool sumsRead_ = false;
  SumMatch match_ = SumMatch::kNoSum;
  bool sidecar_ = false;
  bool passedOver_ = false;
  bool sealedHere_ = false;  // sums were kept in this day folder's journal
};
