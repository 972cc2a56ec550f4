#include "verify_run.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "archive_problem_text.h"
#include "archive_setup.h"
#include "console.h"
#include "exit_status.h"
#include "listing_pass.h"
#include "plural.h"
#include "progress_line.h"
#include "visible_text.h"

namespace {

struct VerifyRun {
  bool printFindings;
  bool printEveryFile;
  ProgressLine* progress;
  uint64_t files = 0;
  uint64_t bytes = 0;
};

void OnFinding(const ArchiveFinding& finding, void* context) {
  VerifyRun* run = static_cast<VerifyRun*>(context);
  if (!run->printFindings || (finding.problem == ArchiveProblem::kNone && !run->printEveryFile)) return;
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
  run->progress->Update(++run->files, run->bytes);
}

void OnListed(uint64_t files, void* context) { static_cast<ProgressLine*>(context)->Counting(files); }

}  // namespace

int RunVerify(const CliOptions& options) {
  std::string root;
  std::string error;
  if (!SetUpArchive(options.archive, ArchiveUse::kVerify, &root, &error)) {
    std::fprintf(stderr, "zorvane-file: %s\n", VisibleText(error).c_str());
    return kExitUsage;
  }
  bool quiet = options.verbosity == Verbosity::kQuiet;
  ProgressLine progress(stderr, !quiet && console::IsTerminal(stderr));
  if (progress.Enabled()) {
    // Every file of the archive counts towards the total: most are photos and videos.
    ListingTotals total = ListFiles({root}, false, OnListed, &progress);
    progress.SetTotal(total.files, total.bytes);
  }
  VerifyRun run{!quiet, options.verbosity == Verbosity::kVerbose, &progress};
  ArchiveCheckTotals totals = CheckArchive(root.c_str(), true, OnFinding, &run, OnFileRead);
  progress.Clear();
  if (totals.unsealed) {
    ++totals.notes;
    if (!quiet) std::printf("%s: unsealed: %s\n", VisibleText(root).c_str(), UnsealedNote(totals.unsealed).c_str());
  }
  std::string notes = totals.notes ? ", " + Counted(totals.notes, "note") : "";
  std::printf("zorvane-file: verified %s: %s in %s, %s%s in %.2f s\n", VisibleText(root).c_str(),
              Counted(totals.files, "file").c_str(), Counted(totals.dayFolders, "day folder").c_str(),
              Counted(totals.problems, "problem").c_str(), notes.c_str(), progress.Elapsed());
  std::fflush(stdout);
  return totals.problems == 0 ? kExitFiled : kExitFailed;
}
