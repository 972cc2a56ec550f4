// zorvane-file: files photos and folders into the archive from the command
// line, through the same walker and filing as a drop onto the window.
#include <cstdio>
#include <string>
#include <vector>

#include "archive_setup.h"
#include "console.h"
#include "drop_state.h"
#include "filing_observer.h"
#include "filing.h"
#include "filing_tally.h"
#include "options.h"
#include "os.h"
#include "progress_line.h"
#include "walker.h"

namespace {

enum ExitStatus {
  kExitFiled = 0,     // every photo with a usable date is in the archive
  kExitFailed = 1,    // some photo could not be filed
  kExitUsage = 2,     // nothing was filed: the command line or the archive is wrong
  kExitStopped = 130, // Ctrl+C, as shells report an interrupted program
};

struct FilingRun {
  FilingTally tally;
  ProgressLine* progress;
};

void OnFiled(const FilingReport& report, void* context) {
  FilingRun* run = static_cast<FilingRun*>(context);
  run->tally.Count(report.outcome);
  if (report.outcome == FilingOutcome::kFailed) {
    run->progress->Clear();
    std::fprintf(stderr, "zorvane-file: could not file %s\n", report.path);
  }
  run->progress->Update(run->tally);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "zorvane-file: %s\n", message.c_str());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  CliOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    return UsageError(error + " (see zorvane-file --help)");
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return kExitFiled;
  }

  // Every path is checked before anything is filed: the walker would pass a
  // missing one over in silence, and a mistyped name deserves to be heard of.
  std::vector<std::string> paths;
  for (const char* path : options.paths) {
    std::string full;
    if (!os::PathExists(path)) return UsageError(std::string("no such file or folder: ") + path);
    if (!console::FullPath(path, &full)) return UsageError(std::string("cannot resolve ") + path);
    paths.push_back(full);
  }
  if (!SetUpArchive(options.archive, &error)) return UsageError(error);

  ProgressLine progress(stderr, console::IsTerminal(stderr));
  FilingRun run{FilingTally(), &progress};
  SetFilingObserver(OnFiled, &run);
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
  bool stopped = g_nDropState.load() == DROP_STOPPING;

  progress.Clear();
  std::printf("zorvane-file: %s in %.2f s%s\n", FormatCounts(run.tally).c_str(), progress.Elapsed(),
              stopped ? ", stopped" : "");
  std::fflush(stdout);
  if (run.tally.failed > 0) return kExitFailed;
  return stopped ? kExitStopped : kExitFiled;
}
