// Where the archive check's steps tell what they find: each finding counted
// into the totals, then handed to the listener, and each file read handed
// to the progress.
#pragma once

#include <string>

#include "archive_check.h"

class ArchiveFindings {
 public:
  ArchiveFindings(bool everyFile, ArchiveCheckListener listener, void* context, ArchiveCheckProgress progress)
      : everyFile_(everyFile), listener_(listener), context_(context), progress_(progress) {}

  void Tell(const std::string& path, ArchiveProblem problem, const std::string& detail = "",
            media::MediaKind kind = media::MediaKind::kNone);
  // A file with nothing wrong: told only to listeners of every file.
  void TellGood(const std::string& path, media::MediaKind kind = media::MediaKind::kNone,
                const std::string& detail = "") {
    if (everyFile_) Tell(path, ArchiveProblem::kNone, detail, kind);
  }
  void Read(uint64_t bytes) {
    if (progress_) progress_(bytes, context_);
  }

  ArchiveCheckTotals& Totals() { return totals_; }

  // While set, a fault of structure is told as one the file was filed
  // with: its bytes are those its sum was taken from.
  void SetAsFiled(bool asFiled) { asFiled_ = asFiled; }
  // How many faults were told as filed so far.
  uint64_t AsFiledFaults() const { return asFiledFaults_; }

 private:
  bool everyFile_;
  ArchiveCheckListener listener_;
  void* context_;
  ArchiveCheckProgress progress_;
  ArchiveCheckTotals totals_;
  bool asFiled_ = false;
  uint64_t asFiledFaults_ = 0;
};
