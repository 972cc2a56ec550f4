#include "drop_session.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "ansi_path.h"
#include "date_folders.h"
#include "drop_state.h"
#include "file_compare.h"

namespace {

// Copies are held back to be flushed together: one flush of many copies
// costs little more than a flush of one. Bounded so that a drop's copies
// reach the disk, and are reported, as it goes, and so that the handles
// they hold stay within the seam's budget.
constexpr size_t kMaxPendingCopies = 256;
constexpr uint64_t kMaxPendingBytes = uint64_t{256} << 20;
// What writing one more copy may add: its own handle and its folder's.
constexpr size_t kHandlesPerNewCopy = 2;
// Where a name is flushed through its copy's handle, which keeps other runs
// out of the file until then, at most this many named copies wait for the
// flush: one flush of the file system's journal serves them all, and no
// file is held for longer than a few renames and flushes.
constexpr size_t kNamesFlushedTogether = 16;

bool RoomForAnotherCopy() { return os::CopyHandlesInUse() + kHandlesPerNewCopy <= os::CopyHandleBudget(); }

bool SameDay(const CaptureTime& a, const CaptureTime& b) {
  using F = CaptureField;
  return a[F::kDay] == b[F::kDay] && a[F::kMonth] == b[F::kMonth] && a[F::kYear] == b[F::kYear];
}

// The copy jobs of some lists of copies, in order, for one flush.
template <typename Copies>
std::vector<os::CopyJob*> JobsOf(std::initializer_list<Copies*> lists) {
  std::vector<os::CopyJob*> jobs;
  for (Copies* list : lists) {
    for (auto& copy : *list) jobs.push_back(copy.job.get());
  }
  return jobs;
}

}  // namespace

bool DropSession::PrepareDayFolder(const CaptureTime& t, char (&folder)[kPathBufferSize], FilingFailure* failure) {
  if (!lastReadyFolder_.empty() && SameDay(t, lastReadyDay_)) {
    std::memcpy(folder, lastReadyFolder_.c_str(), lastReadyFolder_.size() + 1);
    return true;
  }
  if (!MakeDateFolderPath(t, 3, folder)) {
    *failure = {FilingReason::kCopyFailed, "the archive path is too long"};
    return false;
  }
  if (settings_.dryRun) return MakeDateFoldersOf(t, false, failure);
  if (!readyFolders_.Has(t, 3)) {
    // A day folder made just now holds nothing a killed copy left.
    bool made;
    if (!MakeDateFoldersOf(t, true, failure, &knownFolders_, &made)) return false;
    if (!made) os::RemoveStaleCopies(folder);
    readyFolders_.Mark(t, 3);
  }
  lastReadyDay_ = t;
  lastReadyFolder_ = folder;
  return true;
}

NameHolder DropSession::HolderOf(const char* dest, os::SourceFile& source) {
  auto taken = taken_.find(dest);
  if (taken != taken_.end()) {
    return CompareFiles(source, taken->second.c_str()) == 0 ? NameHolder::kThisPhoto : NameHolder::kAnotherPhoto;
  }
  if (!os::PathExists(dest)) return NameHolder::kNobody;
  return CompareFiles(source, dest) == 0 ? NameHolder::kThisPhoto : NameHolder::kAnotherPhoto;
}

bool DropSession::IsFree(const char* dest) const { return !taken_.count(dest) && !os::PathExists(dest); }

bool DropSession::Copy(const char* sourcePath, os::SourceFile& source, const char* dest, const char* folder,
                       FilingFailure* failure, bool keepsNumber) {
  if (settings_.dryRun) {
    taken_.emplace(dest, sourcePath);
    return true;
  }
  std::unique_ptr<os::CopyJob> job(new (std::nothrow) os::CopyJob);
  if (!job) {
    *failure = {FilingReason::kCopyFailed, "out of memory"};
    return false;
  }
  os::Error error;
  if (!job->Write(source, folder, &error)) {
    *failure = {ArchiveFailureReason(error.kind()), error.Message()};
    return false;
  }
  taken_.emplace(dest, sourcePath);
  writtenBytes_ += job->Size();
  written_.push_back(PendingCopy{dest, sourcePath, std::move(job), {}, keepsNumber});
  return true;
}

void DropSession::Report(const FilingReport& report) {
  if (report.outcome == FilingOutcome::kFailed) NoteFailure(report.reason);
  PendingCopy* copy = report.archivePath[0] ? FindPending(report.archivePath) : nullptr;
  if (copy) {
    copy->reports.emplace_back(report);
  } else {
    Emit(HeldReport(report));
  }
}

void DropSession::NoteFailure(FilingReason reason) {
  bool refusedForGood = reason == FilingReason::kDiskFull || reason == FilingReason::kArchiveReadOnly;
  if (settings_.stopOnFullArchive && refusedForGood && copiesStoppedBy_ == FilingReason::kNone) copiesStoppedBy_ = reason;
}

void DropSession::Fail(PendingCopy& copy, const char* why, FilingReason reason) {
  ++failedCopies_;
  NoteFailure(reason);
  for (HeldReport& report : copy.reports) {
    report.outcome = FilingOutcome::kFailed;
    report.reason = reason;
    report.detail = why;
  }
}

void DropSession::FailAll(std::vector<PendingCopy>& copies, const char* why) {
  for (PendingCopy& copy : copies) Fail(copy, why);
}

// True when the file at name holds the copy's source bytes: the photo is
// held there already, and this copy is not needed.
bool DropSession::HeldAt(PendingCopy& copy, const std::string& name) {
  if (CompareFiles(copy.source.c_str(), name.c_str()) != 0) return false;
  for (HeldReport& report : copy.reports) {
    report.outcome = FilingOutcome::kAlreadyHeld;
    report.archivePath = name;
  }
  return true;
}

// Newest first: a photo is reported right after its copy is written.
DropSession::PendingCopy* DropSession::FindPending(const std::string& dest) {
  for (auto* list : {&written_, &named_}) {
    for (auto copy = list->rbegin(); copy != list->rend(); ++copy) {
      if (copy->dest == dest) return &*copy;
    }
  }
  return nullptr;
}

bool DropSession::BatchIsFull() const {
  return !written_.empty() &&
         (written_.size() >= kMaxPendingCopies || writtenBytes_ >= kMaxPendingBytes || !RoomForAnotherCopy());
}

void DropSession::PublishBatch() { Publish(false); }

void DropSession::PublishLastBatch() { Publish(true); }

// Each step settles some copies, whose photos are reported at once: a copy
// is reported only once its name is on disk, or once it is known never to
// be.
void DropSession::Publish(bool last) {
  const bool flushed = FlushBatch();
  Settle(named_);  // their names went to disk with this flush
  ReportSettled();
  if (flushed) {
    NameBatch();
  } else {
    Settle(written_);  // no name for a copy not on disk
  }
  writtenBytes_ = 0;
  ReportSettled();
  if ((last || !RoomForAnotherCopy() || os::kNamesFlushedByTheirCopies) && !named_.empty()) {
    FlushNames();
    ReportSettled();
  }
}

// One flush for the written copies' bytes and the names given before:
// false, with every one of them failed, when the system could not.
bool DropSession::FlushBatch() {
  std::vector<os::CopyJob*> jobs = JobsOf({&written_, &named_});
  if (jobs.empty() || os::SyncCopies(jobs.data(), jobs.size())) return true;
  FailAll(named_, "the copy's name could not be put on disk");
  FailAll(written_, "the copy could not be put on disk");
  return false;
}

// Gives each flushed copy its archive name, which never replaces a file.
// Copies that get no name vanish with their jobs once reported.
void DropSession::NameBatch() {
  for (PendingCopy& copy : written_) {
    NameCopy(copy);
    if (os::kNamesFlushedByTheirCopies && named_.size() >= kNamesFlushedTogether) FlushNames();
  }
  written_.clear();
}

// Names copy at the first number of its second that is free now, up to the
// one it was given: since that was chosen, another run may have put this
// very photo under a lower number, or freed one it had planned, where
// another run could still put this photo; so each lower number is looked
// at again (but those this drop named, which hold its other photos, and
// those its copies still to be named were given). A name taken meanwhile
// by the same photo holds it: the copy is dropped, and the photo reported
// already held; by another, the copy fails. A shot's file keeps the
// number its shot shares.
void DropSession::NameCopy(PendingCopy& copy) {
  const char* dest = copy.dest.c_str();
  const char* separator = ansi_path::FindLast(dest, os::kSeparator);
  CaptureTime time;
  int number = 0;
  std::string extension;
  const bool numbered = separator && ParseArchiveFileName(separator + 1, &time, &number, &extension);
  const std::string folder = separator ? std::string(dest, static_cast<size_t>(separator - dest) + 1) : std::string();
  for (int earlier = 0; numbered && !copy.keepsNumber && earlier < number; ++earlier) {
    char name[64];
    if (!FormatArchiveName(time, earlier, extension.c_str(), os::kSeparator, false, name, sizeof name)) continue;
    const std::string path = folder + name;
    if (NamedHere(folder, time, earlier) || FindPending(path)) continue;
    const os::NameState state = os::LookAtArchiveName(path.c_str(), DropStopping);
    if (state == os::NameState::kFile && HeldAt(copy, path)) {
      settled_.push_back(std::move(copy));
      return;
    }
    if (state != os::NameState::kFree) continue;
    os::Error error;
    if (copy.job->Publish(path.c_str(), DropStopping, &error)) {
      for (HeldReport& report : copy.reports) report.archivePath = path;
      NoteNamed(folder, time, earlier);
      Named(copy);
      return;
    }
    if (error.kind() == os::ErrorKind::kExists && TakenByThisPhoto(copy, path)) {
      settled_.push_back(std::move(copy));
      return;
    }
    if (error.kind() != os::ErrorKind::kExists) {
      FailUnnamed(copy, error);
      return;
    }
  }
  os::Error error;
  if (copy.job->Publish(dest, DropStopping, &error)) {
    if (numbered) NoteNamed(folder, time, number);
    Named(copy);
    return;
  }
  if (error.kind() != os::ErrorKind::kExists) {
    FailUnnamed(copy, error);
    return;
  }
  if (TakenByThisPhoto(copy, copy.dest)) {
    settled_.push_back(std::move(copy));
    return;
  }
  // Written anew, the copy takes a later number that is free: its own
  // was taken while it was stopped.
  for (int later = number + 1; numbered && copy.writtenAnew > 0 && !copy.keepsNumber && later <= kLastPhotoNumber;
       ++later) {
    char name[64];
    if (!FormatArchiveName(time, later, extension.c_str(), os::kSeparator, false, name, sizeof name)) break;
    const std::string path = folder + name;
    if (NamedHere(folder, time, later) || FindPending(path) || !IsFree(path.c_str())) continue;
    if (copy.job->Publish(path.c_str(), DropStopping, &error)) {
      for (HeldReport& report : copy.reports) report.archivePath = path;
      NoteNamed(folder, time, later);
      Named(copy);
      return;
    }
    if (error.kind() != os::ErrorKind::kExists) break;
  }
  Fail(copy, "another file took the archive name meanwhile");
  settled_.push_back(std::move(copy));
}

// After a name was found taken: what took it may be another run's
// reservation, watched until its copy is renamed over it.
bool DropSession::TakenByThisPhoto(PendingCopy& copy, const std::string& name) {
  return os::LookAtArchiveName(name.c_str(), DropStopping, true) == os::NameState::kFile && HeldAt(copy, name);
}

bool DropSession::NamedHere(const std::string& folder, const CaptureTime& time, int number) const {
  const std::vector<int>& numbers = namedHere_.numbers;
  return namedHere_.time == time && namedHere_.folder == folder &&
         std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

void DropSession::NoteNamed(const std::string& folder, const CaptureTime& time, int number) {
  if (!(namedHere_.time == time) || namedHere_.folder != folder) {
    namedHere_.folder = folder;
    namedHere_.time = time;
    namedHere_.numbers.clear();
  }
  namedHere_.numbers.push_back(number);
}

void DropSession::Named(PendingCopy& copy) {
  named_.push_back(std::move(copy));
}

// A copy another run took for a leftover while this one was stopped is
// written anew, flushed, and named at the first free number again.
void DropSession::FailUnnamed(PendingCopy& copy, const os::Error& error) {
  if (error.kind() == os::ErrorKind::kCopyTaken && copy.writtenAnew < kMaxWritesAnew && WriteAnew(copy)) {
    NameCopy(copy);
    return;
  }
  Fail(copy, error.Message().c_str(), ArchiveFailureReason(error.kind()));
  settled_.push_back(std::move(copy));
}

bool DropSession::WriteAnew(PendingCopy& copy) {
  ++copy.writtenAnew;
  const char* separator = ansi_path::FindLast(copy.dest.c_str(), os::kSeparator);
  if (!separator) return false;
  const std::string folder(copy.dest.c_str(), static_cast<size_t>(separator - copy.dest.c_str()));
  os::SourceFile source;
  std::unique_ptr<os::CopyJob> job(new (std::nothrow) os::CopyJob);
  os::CopyJob* written = job.get();
  if (!job || !source.Open(copy.source.c_str(), DropStopping) || !job->Write(source, folder.c_str()) ||
      !os::SyncCopies(&written, 1)) {
    return false;
  }
  copy.job = std::move(job);
  return true;
}

// One more flush, for the names given and not yet on disk.
void DropSession::FlushNames() {
  std::vector<os::CopyJob*> jobs = JobsOf({&named_});
  if (!os::SyncCopies(jobs.data(), jobs.size())) FailAll(named_, "the copy's name could not be put on disk");
  Settle(named_);
}

void DropSession::Settle(std::vector<PendingCopy>& copies) {
  for (PendingCopy& copy : copies) settled_.push_back(std::move(copy));
  copies.clear();
}

// Reports the settled copies' photos; their names are no longer this drop's
// to answer for, being on disk (or free again).
void DropSession::ReportSettled() {
  std::vector<PendingCopy> done;
  done.swap(settled_);
  for (PendingCopy& copy : done) {
    taken_.erase(copy.dest);
    for (const HeldReport& report : copy.reports) Emit(report);
  }
}

void DropSession::Emit(const HeldReport& held) const {
  if (!settings_.observer) return;
  FilingReport report{held.path.c_str(), held.outcome,          held.reason,
                      held.detail.c_str(), held.archivePath.c_str(), held.kind,
                      held.dateSource, held.companionOf.c_str(), held.warning};
  settings_.observer(report, settings_.observerContext);
}
