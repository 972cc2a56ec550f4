#include "filing_run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "archive_setup.h"
#include "clock_options.h"
#include "console.h"
#include "drop.h"
#include "drop_state.h"
#include "exit_status.h"
#include "filing_observer.h"
#include "filing_tally.h"
#include "hashing_threads.h"
#include "listing_pass.h"
#include "os.h"
#include "outcome_text.h"
#include "plural.h"
#include "progress_line.h"
#include "report_file.h"
#include "visible_text.h"
#include "walker.h"
#include "wipe_check.h"
#include "zone_rules.h"

namespace {

struct FilingRun {
  FilingTally tally;
  uint64_t bytesDone = 0;
  ProgressLine* progress;
  ReportFile* report;
  FILE* lines;  // the -v lines and the summary: stderr when the report is on stdout
  bool reportOnTerminal;  // the report's lines share the progress line's terminal
  bool printEachFile;
  bool dryRun;
  bool warnEachFile = false;  // a warning line for each file filed as it is, but with a fault
  // --safe-to-wipe: each PATH's decisions, counted apart; the PATH being walked.
  bool wipeCheck = false;
  bool printNotHeld = false;
  std::vector<FilingTally> pathTallies;
  std::vector<WipeTally> pathWipeTallies;
  size_t currentPath = 0;
};

void OnFiled(const FilingReport& report, void* context) {
  FilingRun* run = static_cast<FilingRun*>(context);
  run->tally.Count(report);
  // A check of a card reads only: it decides as a dry run, and its reports
  // arrive while the PATH they come from is walked.
  if (run->wipeCheck) {
    run->pathTallies[run->currentPath].Count(report);
    run->pathWipeTallies[run->currentPath].Count(report);
  }
  bool failedForReal = report.outcome == FilingOutcome::kFailed && !run->dryRun;
  bool printNotHeld = run->printNotHeld && KeepsFromWipe(report);
  bool warned = run->warnEachFile && report.warning && report.warning[0];
  if (run->printEachFile || failedForReal || run->reportOnTerminal || printNotHeld || warned) run->progress->Clear();
  run->report->Write(report, run->dryRun);
  if (run->printEachFile || printNotHeld) {
    std::fprintf(run->lines, "%s\n", DecisionLine(report, run->dryRun).c_str());
    std::fflush(run->lines);
  }
  if (failedForReal) {
    std::fprintf(stderr, "zorvane-file: could not file %s: %s\n", VisibleText(report.path).c_str(),
                 ReasonText(report).c_str());
  }
  if (warned) {
    std::fprintf(stderr, "zorvane-file: warning: %s: %s\n", VisibleText(report.path).c_str(),
                 VisibleText(report.detail).c_str());
  }
  if (!run->progress->Enabled()) return;
  uint64_t size = 0;
  if (os::GetFileSize(report.path, &size)) run->bytesDone += size;
  run->progress->Update(run->tally.seen, run->bytesDone);
}

void OnListed(uint64_t files, void* context) { static_cast<ProgressLine*>(context)->Counting(files); }

int UsageError(const std::string& message) {
  std::fprintf(stderr, "zorvane-file: %s\n", VisibleText(message).c_str());
  return kExitUsage;
}

// Every path is checked before anything is filed: the walker would pass a
// missing one over in silence, and a mistyped name deserves to be heard of.
bool ResolvePaths(const CliOptions& options, std::vector<std::string>* paths, std::string* error) {
  for (const char* path : options.paths) {
    // A path too long for this side can be neither tested nor resolved: the
    // walk fails it with that reason.
    if (!os::PathFits(path)) {
      paths->push_back(path);
      continue;
    }
    std::string full;
    if (!os::PathExists(path)) {
      *error = std::string("no such file or folder: ") + path;
      return false;
    }
    if (!os::FullPath(path, &full)) {
      *error = std::string("cannot resolve ") + path;
      return false;
    }
    paths->push_back(full);
  }
  return true;
}

// Where the archive lies on a file system that drops the flushes asked of
// it: said before anything is filed, and again below the summary, as what
// is reported filed there may yet be lost.
struct ArchiveFlushes {
  bool dropped = false;
  os::DroppedFlushes found;
};

ArchiveFlushes WarnOfDroppedFlushes(const CliOptions& options, const std::string& root) {
  ArchiveFlushes flushes;
  flushes.dropped = !options.dryRun && os::DropsFlushes(root.c_str(), &flushes.found);
  if (flushes.dropped) {
    std::fprintf(stderr, "zorvane-file: warning: %s (%s) does not put what is written on the disk when asked to; "
                 "copies are filed as everywhere, but unmount it before the drive is removed\n",
                 VisibleText(flushes.found.mountPoint).c_str(), flushes.found.kind.c_str());
    if (!flushes.found.caution.empty()) {
      std::fprintf(stderr, "zorvane-file: warning: %s (%s): %s\n", VisibleText(flushes.found.mountPoint).c_str(),
                   flushes.found.kind.c_str(), flushes.found.caution.c_str());
    }
  }
  return flushes;
}

// What the run prints and counts, as the options ask.
FilingRun StartRun(const CliOptions& options, size_t pathCount, bool dryRun, ProgressLine* progress,
                   ReportFile* report) {
  bool quiet = options.verbosity == Verbosity::kQuiet;
  bool verbose = options.verbosity == Verbosity::kVerbose;
  FilingRun run{FilingTally(), 0, progress, report, report->ToStdout() ? stderr : stdout,
                report->ToStdout() && console::IsTerminal(stdout),
                verbose || (options.dryRun && !options.safeToWipe && !quiet), dryRun, !quiet, false, false, {}, {}, 0};
  run.tally.dryRun = dryRun;
  run.wipeCheck = options.safeToWipe;
  run.printNotHeld = options.safeToWipe && !quiet && !run.printEachFile;
  run.pathTallies.resize(pathCount);
  run.pathWipeTallies.resize(pathCount);
  for (FilingTally& tally : run.pathTallies) tally.dryRun = dryRun;
  return run;
}

// As many reads in flight as the share bench's floor has flushed copies.
constexpr size_t kWipeComparesInFlight = 8;

// Files every path through one drop; every copy of the run is on disk, and
// reported, on return.
void FilePaths(const CliOptions& options, const std::string& root, const ClockCorrection& clock,
               const std::vector<std::string>& paths, const ZoneRules* zone, FilingRun* run) {
  HashingThreads hashing;
  DropSettings settings;
  settings.observer = OnFiled;
  settings.observerContext = run;
  settings.dryRun = run->dryRun;
  settings.stopOnFullArchive = !run->dryRun;
  settings.sums = &hashing;
  settings.heldUnderAnyNumber = !options.windowRules;
  settings.trustSums = !options.windowRules && !options.safeToWipe;
  // The wipe check hears of every file, the dot-named ones too, and, on a
  // share, compares several sources with the archive's copies at a time:
  // there each read waits on the server (bench/share.sh measures it). Not
  // where flushes are dropped: gvfsd-fuse serves one request at a time,
  // where more in flight measured slower, and the check never answers
  // safe there.
  os::DroppedFlushes dropping;
  settings.reportDotNames = run->wipeCheck;
  const bool compareAhead =
      run->wipeCheck && !os::IsLocalDisk(root.c_str()) && !os::DropsFlushes(root.c_str(), &dropping);
  settings.comparesInFlight = compareAhead ? kWipeComparesInFlight : 0;
  settings.rules.allKinds = !options.windowRules;
  settings.rules.dateFromName = options.dateFromName;
  settings.rules.dateFromFileTimes = options.dateFromFileTimes;
  settings.rules.keepUndated = options.keepUndated;
  // The wipe check counts a file the undated area holds as held.
  settings.rules.undatedHeld = run->wipeCheck;
  settings.rules.shots = !options.windowRules;
  settings.rules.zone = zone;
  settings.rules.clock = clock;
  ScopedDrop drop(settings);
  for (const std::string& path : paths) {
    if (g_nDropState.load() == DROP_STOPPING) break;
    run->currentPath = static_cast<size_t>(&path - paths.data());
    // The walker takes a writable buffer: it may lower the first letter.
    std::vector<char> buffer(path.c_str(), path.c_str() + path.size() + 1);
    ProcessPath(buffer.data());
  }
  drop.End();
}

// The summary, and what helps to read it.
void PrintSummary(const CliOptions& options, const FilingRun& run, const std::string& root,
                  const ArchiveFlushes& flushes, bool stopped, double elapsed) {
  const bool quiet = options.verbosity == Verbosity::kQuiet;
  // The archive named first, as the check's summary names it.
  std::fprintf(run.lines, "zorvane-file: into %s: %s in %.2f s%s%s\n", VisibleText(root).c_str(),
               FormatCounts(run.tally).c_str(), elapsed, stopped ? ", stopped" : "",
               run.dryRun ? "; dry run, nothing written" : "");
  // Nothing held is copied again, so the same command takes up where this
  // one stopped.
  if (stopped && !run.dryRun) {
    std::fprintf(run.lines, "zorvane-file: stopped; the same command continues it, copying only what the archive "
                 "does not hold yet\n");
  }
  const FilingTally& t = run.tally;
  // Beside the hint of which files: where those without a date can go.
  const uint64_t undated = t.passedOverBy[static_cast<int>(PassedOverGroup::kNoDate)];
  if (!run.printEachFile && !quiet && !options.report && undated > 0 && !options.keepUndated) {
    std::fprintf(run.lines, "zorvane-file: %s passed over for want of a usable date: --keep-undated keeps %s in "
                 "%s%cundated\n", Counted(undated, "file").c_str(), undated == 1 ? "it" : "them",
                 VisibleText(root).c_str(), os::kSeparator);
  }
  if (!run.printEachFile && !quiet && !options.report && t.passedOver + t.failed + t.notAttempted > 0) {
    std::fprintf(run.lines, "zorvane-file: to see which files and why: -v, or --report FILE\n");
  }
  if (!quiet && t.undatedWithNameDate > 0) {
    const bool one = t.undatedWithNameDate == 1;
    std::fprintf(run.lines, "zorvane-file: %s passed over without a date %s one in %s: "
                 "--date-from-name takes %s\n",
                 Counted(t.undatedWithNameDate, "file").c_str(), one ? "holds" : "hold",
                 one ? "its name or its folder's" : "their names or their folders'", one ? "it" : "them");
  }
  if (!quiet && t.keptUndated > 0) {
    std::fprintf(run.lines, "zorvane-file: %s %s in %s%cundated, which has no date to file %s by\n",
                 Counted(t.keptUndated, "file").c_str(), run.dryRun ? "would be kept" : "kept",
                 VisibleText(root).c_str(), os::kSeparator, t.keptUndated == 1 ? "it" : "them");
  }
  if (t.cutShort > 0) {
    std::fprintf(run.lines, "zorvane-file: %s cut short (no end of image where %s data ends) %s as %s\n",
                 Counted(t.cutShort, "JPEG").c_str(), t.cutShort == 1 ? "its" : "their",
                 run.dryRun ? "would be filed" : "filed", t.cutShort == 1 ? "it is" : "they are");
  }
  for (const std::string& removed : os::TakeRemovedReservations()) {
    std::fprintf(run.lines, "zorvane-file: removed %s, a name reservation left by a run that is gone\n",
                 VisibleText(removed).c_str());
  }
  if (flushes.dropped) {
    std::fprintf(run.lines, "zorvane-file: %s (%s) may not have the copies on the disk until it is unmounted\n",
                 VisibleText(flushes.found.mountPoint).c_str(), flushes.found.kind.c_str());
  }
}

// --safe-to-wipe's verdict on each path; true when every one is safe.
bool PrintWipeVerdicts(const CliOptions& options, const FilingRun& run, const std::vector<std::string>& paths,
                       const ArchiveFlushes& flushes, bool stopped) {
  bool allSafe = true;
  for (size_t i = 0; options.safeToWipe && i < paths.size(); ++i) {
    WipeVerdict verdict = JudgeWipe(run.pathTallies[i], run.pathWipeTallies[i], paths[i], stopped);
    if (flushes.dropped) RefuseOnDroppedFlushes(flushes.found, &verdict);
    allSafe = allSafe && verdict.safe;
    for (const std::string& index : verdict.indexesNotHeld) {
      if (options.verbosity == Verbosity::kQuiet) break;
      std::fprintf(run.lines, "passed over  %s: AVCHD index of clips not in the archive\n", VisibleText(index).c_str());
    }
    std::fprintf(run.lines, "zorvane-file: %s\n", VisibleText(verdict.line).c_str());
  }
  return allSafe;
}

int RunExitStatus(const FilingTally& t, bool stopped, bool reportWritten, bool allSafe) {
  // A stop is told first: the summary says what failed before it.
  if (stopped && console::StopExitStatus() != 0) return console::StopExitStatus();
  if (t.failed > 0 || t.notAttempted > 0 || !reportWritten || !allSafe) return kExitFailed;
  return stopped ? kExitStopped : kExitFiled;
}

}  // namespace

int RunFiling(const CliOptions& options) {
  std::vector<std::string> paths;
  std::string error;
  if (!ResolvePaths(options, &paths, &error)) return UsageError(error);
  // An unknown zone is told before anything is done.
  ZoneRules zone;
  if (options.zone && !zone.Load(options.zone, &error)) return UsageError(error);
  ClockCorrection clock;
  if (!ReadClockCorrection(options, &clock, &error)) return UsageError(error);
  ReportFile report;
  if (options.report && !report.Open(options.report, &error)) return UsageError(error);
  std::string root;
  const bool dryRun = options.dryRun || options.safeToWipe;
  if (!SetUpArchive(options.archive, dryRun ? ArchiveUse::kDryRun : ArchiveUse::kFile, &root, &error)) {
    return UsageError(error);
  }
  const ArchiveFlushes flushes = WarnOfDroppedFlushes(options, root);

  ProgressLine progress(stderr, options.verbosity != Verbosity::kQuiet && console::IsTerminal(stderr));
  FilingRun run = StartRun(options, paths.size(), dryRun, &progress, &report);
  g_nDropState.store(DROP_PENDING);
  console::InstallStopHandler();
  if (progress.Enabled()) {
    ListingTotals total = ListFiles(paths, true, OnListed, &progress);
    progress.SetTotal(total.files, total.bytes);
  }
  FilePaths(options, root, clock, paths, options.zone ? &zone : nullptr, &run);
  bool stopped = g_nDropState.load() == DROP_STOPPING;

  progress.Clear();
  bool reportWritten = report.Close();
  if (!reportWritten) {
    std::fprintf(stderr, "zorvane-file: could not write the whole report %s\n", VisibleText(options.report).c_str());
  }
  PrintSummary(options, run, root, flushes, stopped, progress.Elapsed());
  const bool allSafe = PrintWipeVerdicts(options, run, paths, flushes, stopped);
  std::fflush(run.lines);
  return RunExitStatus(run.tally, stopped, reportWritten, allSafe);
}
