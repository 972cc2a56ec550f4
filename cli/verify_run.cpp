/*
 * Runs the archive check for the command line and turns what it tells into text. RunVerify sets
 * the archive up, lists it first when a progress line is shown, then gives CheckArchive three
 * callbacks that share one VerifyRun through a void pointer: one prints findings, one moves the
 * progress line, one asks for a stop once the time is up. Findings and summaries go to stdout,
 * warnings and progress to stderr.
 */
#include "verify_run.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "archive_problem_text.h"
#include "archive_setup.h"
#include "console.h"
#include "duration_text.h"
#include "exit_status.h"
#include "listing_pass.h"
#include "os.h"
#include "plural.h"
#include "progress_line.h"
#include "visible_text.h"

namespace {

// It lives on RunVerify's stack, so the pointer the callbacks get holds only while CheckArchive
// runs. RunVerify fills the first four members by position: their order must match there.
struct VerifyRun {
  bool printFindings;
  bool printEveryFile;
  ProgressLine* progress;
  double timeLimit;  // seconds from the start; negative: none
  uint64_t files = 0;
  uint64_t bytes = 0;
};

void OnFinding(const ArchiveFinding& finding, void* context) {
  VerifyRun* run = static_cast<VerifyRun*>(context);
  // A finding of kNone is printed only in a verbose run. A quiet run prints none at all, yet
  // problems still reach the summary and the exit status.
  if (!run->printFindings || (finding.problem == ArchiveProblem::kNone && !run->printEveryFile)) return;
  // Stdout and stderr may be one terminal: without this the finding would run on from a half-drawn
  // progress line.
  run->progress->Clear();
  std::string path = VisibleText(finding.path);
  // A fault its sum shows it was filed with was there at its source.
  std::string what = ArchiveProblemText(finding.problem, finding.kind);
  if (finding.asFiled) what += " at the source, as filed";
  if (finding.detail[0]) {
    std::printf("%s: %s: %s\n", path.c_str(), what.c_str(), VisibleText(finding.detail).c_str());
  } else {
    std::printf("%s: %s\n", path.c_str(), what.c_str());
  }
  std::fflush(stdout);
}

void OnFileRead(uint64_t bytes, void* context) {
  VerifyRun* run = static_cast<VerifyRun*>(context);
  run->bytes += bytes;
  // Update takes running totals, not steps; each call stands for one more file.
  run->progress->Update(++run->files, run->bytes);
}

// The context here is the ProgressLine itself, not a VerifyRun, which is made only after the
// listing.
void OnListed(uint64_t files, void* context) { static_cast<ProgressLine*>(context)->Counting(files); }

bool AtTimeLimit(void* context) {
  const VerifyRun* run = static_cast<VerifyRun*>(context);
  // A negative limit never stops the check, while 0 stops it the first time it asks.
  return run->timeLimit >= 0 && run->progress->Elapsed() >= run->timeLimit;
}

// What sealing and a scrub did, before the summary.
void PrintPasses(const CliOptions& options, const std::string& root, const ArchiveCheckTotals& totals) {
  if (options.seal) {
    std::printf("zorvane-file: sealed %s: %s sealed now, %s had sums already, %s refused for a problem found\n",
                root.c_str(), Counted(totals.sealed, "file").c_str(), Grouped(totals.hadSums).c_str(),
                Grouped(totals.refused).c_str());
  }
  if (options.recheckAfterSeconds >= 0) {
    // The files passed over are in totals.files too, so with 100 files and 40 passed over this
    // says 60 were read.
    std::printf("zorvane-file: passed over %s found sound within %s; read %s\n", Counted(totals.passedOver, "file").c_str(),
                DurationText(options.recheckAfterSeconds).c_str(),
                Counted(totals.files - totals.passedOver, "file").c_str());
  }
  if (totals.stopped) {
    std::printf("zorvane-file: stopped at the time limit of %s in %s; the files after it are unread, and the same "
                "command goes on from there\n",
                DurationText(options.timeLimitSeconds).c_str(), VisibleText(totals.stoppedIn).c_str());
  }
}

}  // namespace

int RunVerify(const CliOptions& options) {
  std::string root;
  std::string error;
  if (!SetUpArchive(options.archive, ArchiveUse::kVerify, &root, &error)) {
    std::fprintf(stderr, "zorvane-file: %s\n", VisibleText(error).c_str());
    return kExitUsage;
  }
  bool quiet = options.verbosity == Verbosity::kQuiet;
  os::DroppedFlushes dropped;
  // Asked only when the run is to write sums or check times. It warns and goes on.
  if ((options.seal || options.recheckAfterSeconds >= 0) && os::DropsFlushes(root.c_str(), &dropped)) {
    std::fprintf(stderr, "zorvane-file: warning: %s (%s) does not put what is written on the disk when asked to; "
                 "the sums and check times are kept as everywhere, but unmount it before the drive is removed\n",
                 VisibleText(dropped.mountPoint).c_str(), dropped.kind.c_str());
  }
  ProgressLine progress(stderr, !quiet && console::IsTerminal(stderr));
  // The listing walks the whole archive just to give the progress line its total, so it is left
  // out when none is shown.
  if (progress.Enabled()) {
    // Every file of the archive counts towards the total: most are photos and videos.
    ListingTotals total = ListFiles({root}, false, OnListed, &progress);
    progress.SetTotal(total.files, total.bytes);
  }
  VerifyRun run{!quiet, options.verbosity == Verbosity::kVerbose, &progress,
                static_cast<double>(options.timeLimitSeconds)};
  ArchiveCheckSettings settings;
  settings.everyFile = true;
  settings.listener = OnFinding;
  settings.context = &run;
  settings.progress = OnFileRead;
  settings.seal = options.seal;
  settings.recheckAfterSeconds = options.recheckAfterSeconds;
  settings.stop = AtTimeLimit;
  ArchiveCheckTotals totals = CheckArchive(root.c_str(), settings);
  progress.Clear();
  PrintPasses(options, VisibleText(root), totals);
  // However many files are unsealed, they add one note: 500 of them beside 2 other notes make 3. A
  // quiet run leaves out the line but still counts the note.
  if (totals.unsealed) {
    ++totals.notes;
    if (!quiet) std::printf("%s: unsealed: %s\n", VisibleText(root).c_str(), UnsealedNote(totals.unsealed).c_str());
  }
  std::string notes = totals.notes ? ", " + Counted(totals.notes, "note") : "";
  std::printf("zorvane-file: verified %s: %s in %s, %s%s in %.2f s\n", VisibleText(root).c_str(),
              Counted(totals.files, "file").c_str(), Counted(totals.dayFolders, "day folder").c_str(),
              Counted(totals.problems, "problem").c_str(), notes.c_str(), progress.Elapsed());
  std::fflush(stdout);
  // Only problems make the status a failure; notes do not, nor does a stop at the time limit.
  return totals.problems == 0 ? kExitFiled : kExitFailed;
}
