#include "drop_session.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "filing.h"

namespace {

// Copies held back to be flushed together: one flush of many copies costs
// little more than a flush of one. Bounded so that a drop's copies reach
// the disk, and are reported, as it goes.
constexpr size_t MAX_PENDING_COPIES = 256;
constexpr uint64_t MAX_PENDING_BYTES = uint64_t{64} << 20;

size_t g_nFailedCopies = 0;

struct HeldReport {
  std::string path;
  FilingOutcome outcome;
  FilingReason reason;
  std::string detail;
  std::string archivePath;

  explicit HeldReport(const FilingReport& r)
      : path(r.path), outcome(r.outcome), reason(r.reason), detail(r.detail), archivePath(r.archivePath) {}

  void Fail(const char* why) {
    ++g_nFailedCopies;
    outcome = FilingOutcome::kFailed;
    reason = FilingReason::kCopyFailed;
    detail = why;
  }
};

struct PendingCopy {
  std::string dest;
  std::unique_ptr<os::CopyJob> job;
  size_t report;  // its index in g_held
};

FilingObserver g_pfnObserver = nullptr;
void* g_pObserverContext = nullptr;
bool g_bDryRun = false;

int g_nDepth = 0;
std::set<os::FolderId> g_visited;
std::set<std::string> g_ready;
std::map<std::string, std::string> g_planned;  // archive name -> source
std::vector<PendingCopy> g_pending;
uint64_t g_nPendingBytes = 0;
std::vector<HeldReport> g_held;

void Emit(const HeldReport& held) {
  if (!g_pfnObserver) return;
  FilingReport report{held.path.c_str(), held.outcome, held.reason, held.detail.c_str(),
                      held.archivePath.c_str()};
  g_pfnObserver(report, g_pObserverContext);
}

// Flushes the pending copies, names them, flushes the names, and only then
// reports them (and everything held behind them).
void Commit() {
  std::vector<os::CopyJob*> written;
  for (PendingCopy& copy : g_pending) written.push_back(copy.job.get());
  std::vector<os::CopyJob*> named;
  std::vector<size_t> namedReports;
  if (!written.empty() && !os::SyncCopies(written.data(), written.size())) {
    for (PendingCopy& copy : g_pending) g_held[copy.report].Fail("the copy could not be put on disk");
  } else {
    for (PendingCopy& copy : g_pending) {
      switch (copy.job->Publish(copy.dest.c_str())) {
        case os::CopyResult::kCopied:
          named.push_back(copy.job.get());
          namedReports.push_back(copy.report);
          break;
        case os::CopyResult::kExists:
          g_held[copy.report].Fail("another file took the archive name meanwhile");
          break;
        default:
          g_held[copy.report].Fail(copy.job->Error());
          break;
      }
    }
  }
  if (!named.empty() && !os::SyncCopies(named.data(), named.size())) {
    for (size_t report : namedReports) g_held[report].Fail("the copy's name could not be put on disk");
  }
  // Unpublished copies vanish with their jobs.
  for (PendingCopy& copy : g_pending) g_planned.erase(copy.dest);
  g_pending.clear();
  g_nPendingBytes = 0;

  std::vector<HeldReport> held;
  held.swap(g_held);
  for (const HeldReport& report : held) Emit(report);
}

}  // namespace

namespace drop_session {

bool DryRun() { return g_bDryRun; }

void Report(const FilingReport& report, bool afterPendingCopies) {
  if (afterPendingCopies && !g_pending.empty()) {
    g_held.emplace_back(report);
  } else {
    Emit(HeldReport(report));
  }
}

size_t FailedCopies() { return g_nFailedCopies; }

bool FirstVisit(const os::FolderId& id) { return g_visited.insert(id).second; }

bool IsReady(const char* folder) { return g_ready.count(folder) != 0; }
void MarkReady(const char* folder) { g_ready.insert(folder); }

const char* PlannedSource(const char* dest) {
  auto found = g_planned.find(dest);
  return found == g_planned.end() ? nullptr : found->second.c_str();
}

void Plan(const char* dest, const char* source, std::unique_ptr<os::CopyJob> job, const FilingReport& report) {
  g_planned.emplace(dest, source);
  if (!job) {
    Report(report);
    return;
  }
  g_held.emplace_back(report);
  g_nPendingBytes += job->Size();
  g_pending.push_back(PendingCopy{dest, std::move(job), g_held.size() - 1});
  if (g_pending.size() >= MAX_PENDING_COPIES || g_nPendingBytes >= MAX_PENDING_BYTES) Commit();
}

}  // namespace drop_session

void SetFilingObserver(FilingObserver observer, void* context) {
  g_pfnObserver = observer;
  g_pObserverContext = context;
}

void SetFilingDryRun(bool dryRun) { g_bDryRun = dryRun; }

void BeginDrop() { ++g_nDepth; }

void EndDrop() {
  if (g_nDepth > 0 && --g_nDepth > 0) return;
  Commit();
  g_visited.clear();
  g_ready.clear();
  g_planned.clear();
}

const char* FilingReasonToken(FilingReason reason) {
  switch (reason) {
    case FilingReason::kNone: return "none";
    case FilingReason::kNotJpegName: return "not-jpeg-name";
    case FilingReason::kNoExifFirst: return "no-exif-first";
    case FilingReason::kNoCaptureDate: return "no-capture-date";
    case FilingReason::kDateOutOfRange: return "date-out-of-range";
    case FilingReason::kNotRegularFile: return "not-regular-file";
    case FilingReason::kUnreadable: return "unreadable";
    case FilingReason::kSourceChanged: return "source-changed";
    case FilingReason::kNoFreeNumber: return "no-free-number";
    case FilingReason::kCopyFailed: return "copy-failed";
  }
  return "unknown";
}
