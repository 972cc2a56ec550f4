// The --report file: one JSON object per line (JSON Lines) for every file
// the filing meets, written as it goes and flushed line by line, so that the
// report of a run that was stopped is whole up to where it stopped.
#pragma once

#include <cstdio>
#include <string>

#include "filing_observer.h"

class ReportFile {
 public:
  ReportFile() = default;
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Creates the file, or empties an earlier report or empty file that is
  // there; "-" is standard output. False, with a message in *error, when it
  // can't be written or another file stands there.
  bool Open(const char* path, std::string* error);
  // {"path": ..., "outcome": ..., "archive": ... or null, "reason": ... or
  // null, "detail": ...}, with "kind", "date_source" and "companion_of" (a
  // shot's main file) where they apply, and "dry_run": true in a dry run.
  void Write(const FilingReport& report, bool dryRun);
  // Closes it; false when any write or the close failed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  bool ToStdout() const { return file_ == stdout; }

 private:
  FILE* file_ = nullptr;
  bool failed_ = false;
};
