#include "filing_run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "archive_setup.h"
#include "console.h"
#include "drop_state.h"
#include "exit_status.h"
#include "filing.h"
#include "filing_observer.h"
#include "filing_tally.h"
#include "os.h"
#include "outcome_text.h"
#include "progress_line.h"
#include "report_file.h"
#include "walker.h"

namespace {

struct FilingRun {
  FilingTally tally;
  ProgressLine* progress;
  ReportFile* report;
  bool printEachFile;
  bool dryRun;
};

void OnFiled(const FilingReport& report, void* context) {
  FilingRun* run = static_cast<FilingRun*>(context);
  run->tally.Count(report.outcome);
  run->report->Write(report, run->dryRun);
  bool failedForReal = report.outcome == FilingOutcome::kFailed && !run->dryRun;
  if (run->printEachFile || failedForReal) run->progress->Clear();
  if (run->printEachFile) {
    std::printf("%s\n", DecisionLine(report, run->dryRun).c_str());
    std::fflush(stdout);
  }
  if (failedForReal) std::fprintf(stderr, "zorvane-file: could not file %s: %s\n", report.path, ReasonText(report).c_str());
  run->progress->Update(run->tally);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "zorvane-file: %s\n", message.c_str());
  return kExitUsage;
}

}  // namespace

int RunFiling(const CliOptions& options) {
  // Every path is checked before anything is filed: the walker would pass a
  // missing one over in silence, and a mistyped name deserves to be heard of.
  std::vector<std::string> paths;
  for (const char* path : options.paths) {
    std::string full;
    if (!os::PathExists(path)) return UsageError(std::string("no such file or folder: ") + path);
    if (!console::FullPath(path, &full)) return UsageError(std::string("cannot resolve ") + path);
    paths.push_back(full);
  }
  std::string error;
  ReportFile report;
  if (options.report && !report.Open(options.report, &error)) return UsageError(error);
  std::string root;
  if (!SetUpArchive(options.archive, options.dryRun ? ArchiveUse::kDryRun : ArchiveUse::kFile, &root, &error)) {
    return UsageError(error);
  }

  bool quiet = options.verbosity == Verbosity::kQuiet;
  ProgressLine progress(stderr, !quiet && console::IsTerminal(stderr));
  FilingRun run{FilingTally(), &progress, &report,
                options.verbosity == Verbosity::kVerbose || (options.dryRun && !quiet), options.dryRun};
  run.tally.dryRun = options.dryRun;
  SetFilingObserver(OnFiled, &run);
  SetFilingDryRun(options.dryRun);
  g_nDropState.store(DROP_PENDING);
  console::InstallStopHandler();

  BeginDrop();
  for (const std::string& path : paths) {
    if (g_nDropState.load() == DROP_STOPPING) break;
    // The walker takes a writable buffer: it may lower the first letter.
    std::vector<char> buffer(path.c_str(), path.c_str() + path.size() + 1);
    ProcessPath(buffer.data());
  }
  EndDrop();
  SetFilingObserver(nullptr, nullptr);
  SetFilingDryRun(false);
  bool stopped = g_nDropState.load() == DROP_STOPPING;

  progress.Clear();
  bool reportWritten = report.Close();
  if (!reportWritten) std::fprintf(stderr, "zorvane-file: could not write the whole report %s\n", options.report);
  std::printf("zorvane-file: %s in %.2f s%s%s\n", FormatCounts(run.tally).c_str(), progress.Elapsed(),
              stopped ? ", stopped" : "", options.dryRun ? "; dry run, nothing written" : "");
  std::fflush(stdout);
  if (run.tally.failed > 0 || !reportWritten) return kExitFailed;
  return stopped ? kExitStopped : kExitFiled;
}
