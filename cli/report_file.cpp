#include "report_file.h"

#include <cerrno>
#include <cstring>

#include "console.h"
#include "json_text.h"
#include "os.h"
#include "outcome_text.h"

namespace {

// A report, or nothing yet, may be written over; any other file may be a
// photo named by mistake (`--report *.JPG`), and stays as it is.
bool MayReplace(const char* path) {
  os::SourceFile existing;
  if (!existing.Open(path)) return true;
  char first;
  return existing.ReadAt(0, &first, 1) == 0 || first == '{';
}

}  // namespace

ReportFile::~ReportFile() { Close(); }

bool ReportFile::Open(const char* path, std::string* error) {
  if (std::strcmp(path, "-") == 0) {
    file_ = stdout;
    return true;
  }
  if (!MayReplace(path)) {
    *error = std::string("will not write the report over ") + path + ": it is there, and not a report";
    return false;
  }
  file_ = std::fopen(path, "wb");
  if (!file_) {
    *error = std::string("cannot write report ") + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void ReportFile::Write(const FilingReport& report, bool dryRun) {
  if (!file_) return;
  std::string line = "{\"path\": ";
  AppendJsonString(&line, console::ToUtf8(report.path).c_str());
  line += ", \"outcome\": \"";
  line += OutcomeToken(report.outcome);
  line += "\", \"archive\": ";
  if (report.archivePath && report.archivePath[0]) {
    AppendJsonString(&line, console::ToUtf8(report.archivePath).c_str());
  } else {
    line += "null";
  }
  line += ", \"reason\": ";
  if (report.reason == FilingReason::kNone) {
    line += "null";
  } else {
    line += '"';
    line += FilingReasonToken(report.reason);
    line += '"';
  }
  line += ", \"detail\": ";
  AppendJsonString(&line, console::ToUtf8(report.detail ? report.detail : "").c_str());
  // Every kind's filing says what it took the file for and where its date
  // came from; the window's rules leave both out, as before.
  if (report.kind && report.kind[0]) {
    line += ", \"kind\": ";
    AppendJsonString(&line, report.kind);
  }
  if (IsInArchive(report.outcome) && report.dateSource && report.dateSource[0]) {
    line += ", \"date_source\": ";
    AppendJsonString(&line, report.dateSource);
  }
  // The zone its name's time was made with.
  if (IsInArchive(report.outcome) && report.zone && report.zone[0]) {
    line += ", \"zone\": ";
    AppendJsonString(&line, console::ToUtf8(report.zone).c_str());
  }
  // A shot's files other than its main one name it.
  if (report.companionOf && report.companionOf[0]) {
    line += ", \"companion_of\": ";
    AppendJsonString(&line, console::ToUtf8(report.companionOf).c_str());
  }
  // The span a clock correction moved the name's time by.
  if (IsInArchive(report.outcome) && report.clockCorrection && report.clockCorrection[0]) {
    line += ", \"clock_correction\": ";
    AppendJsonString(&line, report.clockCorrection);
  }
  if (dryRun) line += ", \"dry_run\": true";
  line += "}\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) failed_ = true;
}

bool ReportFile::Close() {
  if (!file_) return !failed_;
  if (file_ == stdout ? std::fflush(file_) != 0 : std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}
