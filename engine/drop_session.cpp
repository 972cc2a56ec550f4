#include "drop_session.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ansi_path.h"
#include "archive_name.h"
#include "file_compare.h"
#include "filing.h"

namespace {

// Copies are held back to be flushed together: one flush of many copies
// costs little more than a flush of one. Bounded so that a drop's copies
// reach the disk, and are reported, as it goes, and so that the handles
// they hold stay within the seam's budget.
constexpr size_t MAX_PENDING_COPIES = 256;
constexpr uint64_t MAX_PENDING_BYTES = uint64_t{256} << 20;
// What writing one more copy may add: its own handle and its folder's.
constexpr size_t HANDLES_PER_NEW_COPY = 2;

size_t g_nFailedCopies = 0;

// Archive names this drop planned whose copies did not get them: another
// run may have put a file there since.
std::set<std::string> g_lostNames;

struct HeldReport {
  std::string path;
  FilingOutcome outcome;
  FilingReason reason;
  std::string detail;
  std::string archivePath;

  explicit HeldReport(const FilingReport& r)
      : path(r.path), outcome(r.outcome), reason(r.reason), detail(r.detail), archivePath(r.archivePath) {}
};

// A copy on its way to the disk, with its own report and those of photos
// found identical to it: they all hold only once it is there.
struct PendingCopy {
  std::string dest;
  std::string source;
  std::unique_ptr<os::CopyJob> job;
  std::vector<HeldReport> reports;

  void Fail(const char* why, FilingReason reason = FilingReason::kCopyFailed) {
    ++g_nFailedCopies;
    drop_session::NoteFailure(reason);
    g_lostNames.insert(dest);
    for (HeldReport& report : reports) {
      report.outcome = FilingOutcome::kFailed;
      report.reason = reason;
      report.detail = why;
    }
  }

  // True when the file at name holds the source's bytes: the photo is held
  // there already, and this copy is not needed.
  bool HeldAt(const std::string& name) {
    if (CompareFiles(source.c_str(), name.c_str()) != 0) return false;
    for (HeldReport& report : reports) {
      report.outcome = FilingOutcome::kAlreadyHeld;
      report.archivePath = name;
    }
    return true;
  }
};

FilingObserver g_pfnObserver = nullptr;
void* g_pObserverContext = nullptr;
bool g_bDryRun = false;
bool g_bStopOnFullArchive = false;
FilingReason g_eCopiesStoppedBy = FilingReason::kNone;

int g_nDepth = 0;
std::set<os::FolderId> g_visited;
std::set<std::string> g_ready;
std::map<std::string, std::string> g_planned;  // archive name -> source
std::vector<PendingCopy> g_written;            // written, not yet named
std::vector<PendingCopy> g_named;              // named, the name not yet on disk
uint64_t g_nWrittenBytes = 0;

void Emit(const HeldReport& held) {
  if (!g_pfnObserver) return;
  FilingReport report{held.path.c_str(), held.outcome, held.reason, held.detail.c_str(),
                      held.archivePath.c_str()};
  g_pfnObserver(report, g_pObserverContext);
}

// Reports copies whose fate is settled; their names need no planning any
// more, being on disk (or free again).
void Finish(std::vector<PendingCopy>& copies) {
  std::vector<PendingCopy> done;
  done.swap(copies);
  for (PendingCopy& copy : done) {
    g_planned.erase(copy.dest);
    for (const HeldReport& report : copy.reports) Emit(report);
  }
}

void FailAll(std::vector<PendingCopy>& copies, const char* why) {
  for (PendingCopy& copy : copies) copy.Fail(why);
}

bool RoomForAnotherCopy() {
  return os::CopyHandlesInUse() + HANDLES_PER_NEW_COPY <= os::CopyHandleBudget();
}

// Another run filing the same photos may have taken, since this drop
// planned copy, a name of its second that this drop meant for another
// photo; what stands there now may be this very photo. True when it is.
bool HeldUnderANameTakenMeanwhile(PendingCopy& copy) {
  if (g_lostNames.empty()) return false;
  const char* dest = copy.dest.c_str();
  const char* separator = ansi_path::FindLast(dest, os::kSeparator);
  CaptureTime time;
  int number;
  if (!separator || !ParseArchiveFileName(separator + 1, &time, &number)) return false;
  const std::string folder(dest, static_cast<size_t>(separator - dest) + 1);
  for (int earlier = 0; earlier < number; ++earlier) {
    char name[64];
    if (!FormatArchiveName(time, earlier, os::kSeparator, false, name, sizeof name)) continue;
    const std::string path = folder + name;
    if (g_lostNames.count(path) && os::PathExists(path.c_str()) && copy.HeldAt(path)) return true;
  }
  return false;
}

std::vector<os::CopyJob*> JobsOf(std::initializer_list<std::vector<PendingCopy>*> lists) {
  std::vector<os::CopyJob*> jobs;
  for (auto* list : lists) {
    for (PendingCopy& copy : *list) jobs.push_back(copy.job.get());
  }
  return jobs;
}

// One flush puts the written copies' bytes on disk and, with them, the
// names given to the batch before; then the written copies are named. The
// last commit of a drop flushes their names too, as does one that leaves
// no room in the handle budget; a copy is reported only once its name is
// on disk. A name taken meanwhile by the same photo holds it: the copy is
// dropped, and the photo reported already held.
void Commit(bool last) {
  std::vector<os::CopyJob*> jobs = JobsOf({&g_written, &g_named});
  const bool flushed = jobs.empty() || os::SyncCopies(jobs.data(), jobs.size());
  if (!flushed) {
    FailAll(g_named, "the copy's name could not be put on disk");
    FailAll(g_written, "the copy could not be put on disk");
  }
  Finish(g_named);

  std::vector<PendingCopy> unnamed;
  for (PendingCopy& copy : g_written) {
    if (!flushed || HeldUnderANameTakenMeanwhile(copy)) {
      unnamed.push_back(std::move(copy));
      continue;
    }
    switch (copy.job->Publish(copy.dest.c_str())) {
      case os::CopyResult::kCopied:
        g_named.push_back(std::move(copy));
        continue;
      case os::CopyResult::kExists:
        if (!copy.HeldAt(copy.dest)) copy.Fail("another file took the archive name meanwhile");
        break;
      default:
        copy.Fail(copy.job->Error(), drop_session::ArchiveFailureReason(copy.job->ErrorKindOf()));
        break;
    }
    unnamed.push_back(std::move(copy));
  }
  g_written.clear();
  g_nWrittenBytes = 0;
  // Copies that got no name vanish with their jobs.
  Finish(unnamed);

  if ((last || !RoomForAnotherCopy()) && !g_named.empty()) {
    jobs = JobsOf({&g_named});
    if (!os::SyncCopies(jobs.data(), jobs.size())) FailAll(g_named, "the copy's name could not be put on disk");
    Finish(g_named);
  }
}

PendingCopy* FindPending(const std::string& dest) {
  for (auto* list : {&g_written, &g_named}) {
    for (PendingCopy& copy : *list) {
      if (copy.dest == dest) return &copy;
    }
  }
  return nullptr;
}

}  // namespace

namespace drop_session {

bool DryRun() { return g_bDryRun; }

void Report(const FilingReport& report, bool afterPendingCopies) {
  PendingCopy* copy = afterPendingCopies ? FindPending(report.archivePath) : nullptr;
  if (copy) {
    copy->reports.emplace_back(report);
  } else {
    Emit(HeldReport(report));
  }
}

size_t FailedCopies() { return g_nFailedCopies; }

void NoteFailure(FilingReason reason) {
  bool refusedForGood = reason == FilingReason::kDiskFull || reason == FilingReason::kArchiveReadOnly;
  if (g_bStopOnFullArchive && refusedForGood && g_eCopiesStoppedBy == FilingReason::kNone) {
    g_eCopiesStoppedBy = reason;
  }
}

FilingReason CopiesStoppedBy() { return g_eCopiesStoppedBy; }

FilingReason ArchiveFailureReason(os::ErrorKind kind) {
  switch (kind) {
    case os::ErrorKind::kDiskFull: return FilingReason::kDiskFull;
    case os::ErrorKind::kReadOnly: return FilingReason::kArchiveReadOnly;
    default: return FilingReason::kCopyFailed;
  }
}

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
  g_nWrittenBytes += job->Size();
  PendingCopy copy{dest, source, std::move(job), {}};
  copy.reports.emplace_back(report);
  g_written.push_back(std::move(copy));
  if (g_written.size() >= MAX_PENDING_COPIES || g_nWrittenBytes >= MAX_PENDING_BYTES || !RoomForAnotherCopy()) {
    Commit(false);
  }
}

}  // namespace drop_session

void SetFilingObserver(FilingObserver observer, void* context) {
  g_pfnObserver = observer;
  g_pObserverContext = context;
}

void SetFilingDryRun(bool dryRun) { g_bDryRun = dryRun; }

void SetFilingStopOnFullArchive(bool stop) { g_bStopOnFullArchive = stop; }

void BeginDrop() { ++g_nDepth; }

void EndDrop() {
  if (g_nDepth > 0 && --g_nDepth > 0) return;
  Commit(true);
  g_eCopiesStoppedBy = FilingReason::kNone;
  g_visited.clear();
  g_ready.clear();
  g_planned.clear();
  g_lostNames.clear();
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
    case FilingReason::kDiskFull: return "disk-full";
    case FilingReason::kArchiveReadOnly: return "archive-read-only";
    case FilingReason::kPathTooLong: return "path-too-long";
  }
  return "unknown";
}
