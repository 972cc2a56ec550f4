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
  void TellGood(const std::string& path, media::MediaKind kind = media::MediaKind::kNone) {
    if (everyFile_) Tell(path, ArchiveProblem::kNone, "", kind);
  }
  void Read(uint64_t bytes) {
    if (progress_) progress_(bytes, context_);
  }

  ArchiveCheckTotals& Totals() { return totals_; }

 private:
  bool everyFile_;
  ArchiveCheckListener listener_;
  void* context_;
  ArchiveCheckProgress progress_;
  ArchiveCheckTotals totals_;
};
