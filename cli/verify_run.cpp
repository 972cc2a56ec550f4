#include "verify_run.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "archive_check.h"
#include "archive_setup.h"
#include "exit_status.h"

namespace {

void OnFinding(const ArchiveFinding& finding, void* context) {
  if (!*static_cast<bool*>(context)) return;
  if (finding.detail[0]) {
    std::printf("%s: %s: %s\n", finding.path, ArchiveProblemText(finding.problem), finding.detail);
  } else {
    std::printf("%s: %s\n", finding.path, ArchiveProblemText(finding.problem));
  }
}

}  // namespace

int RunVerify(const CliOptions& options) {
  std::string root;
  std::string error;
  if (!SetUpArchive(options.archive, ArchiveUse::kVerify, &root, &error)) {
    std::fprintf(stderr, "zorvane-file: %s\n", error.c_str());
    return kExitUsage;
  }
  auto start = std::chrono::steady_clock::now();
  bool printFindings = options.verbosity != Verbosity::kQuiet;
  ArchiveCheckTotals totals =
      CheckArchive(root.c_str(), options.verbosity == Verbosity::kVerbose, OnFinding, &printFindings);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("zorvane-file: verified %s: %" PRIu64 " photos in %" PRIu64 " day folders, %" PRIu64
              " problems in %.2f s\n",
              root.c_str(), totals.photos, totals.dayFolders, totals.problems, seconds);
  std::fflush(stdout);
  return totals.problems == 0 ? kExitFiled : kExitFailed;
}
