#include "copy_batch.h"

#include <chrono>
#include <initializer_list>
#include <map>
#include <utility>

#include "archive_name.h"
#include "file_compare.h"
#include "filing_failure.h"
#include "sum_manifest.h"

namespace {

// Copies are held back to be flushed together: one flush of many copies
// costs little more than a flush of one. Bounded so that a drop's copies
// reach the disk, and are reported, as it goes, and so that the handles
// they hold stay within the seam's budget.
constexpr size_t kMaxPendingCopies = 256;
constexpr uint64_t kMaxPendingBytes = uint64_t{256} << 20;
// And by time where copies are written several at once (a share), so that
// the reports, and the progress line that counts them, keep coming. Not
// elsewhere: each batch appends to its day folders' journals again, which
// plain rclone refuses for a file it has closed.
constexpr std::chrono::milliseconds kMaxPendingTime{500};
// What writing one more copy may add: its own handle and its folder's.
constexpr size_t kHandlesPerNewCopy = 2;
// Where a name is flushed through its copy's handle, which keeps other runs
// out of the file until then, at most this many named copies wait for the
// flush: one flush of the file system's journal serves them all, and no
// file is held for longer than a few renames and flushes.
constexpr size_t kNamesFlushedTogether = 16;

// Copies still being written may not have made their handles yet.
bool RoomForAnotherCopy(size_t writing = 0) {
  return os::CopyHandlesInUse() + kHandlesPerNewCopy * (writing + 1) <= os::CopyHandleBudget();
}

// The copy jobs of some lists of copies, in order, for one flush.
std::vector<os::CopyJob*> JobsOf(std::initializer_list<std::vector<PendingCopy>*> lists) {
  std::vector<os::CopyJob*> jobs;
  for (std::vector<PendingCopy>* list : lists) {
    for (PendingCopy& copy : *list) jobs.push_back(copy.job.get());
  }
  return jobs;
}

}  // namespace

void CopyBatch::Add(PendingCopy copy, uint64_t size) {
  if (written_.empty()) {
    firstWritten_ = std::chrono::steady_clock::now();
    timed_ = false;
  }
  writtenBytes_ += size;
  if (copy.writing.valid()) {
    ++writing_;
    timed_ = true;
  }
  written_.push_back(std::move(copy));
}

// Oldest first: the copies were started in that order. A copy that failed
// is reported at once, so that its name is free again before any other
// photo is found held by it.
void CopyBatch::LimitWriting(size_t max) {
  for (size_t i = 0; i < written_.size() && writing_ > max;) {
    PendingCopy& copy = written_[i];
    if (!copy.writing.valid()) {
      ++i;
      continue;
    }
    --writing_;
    const os::Error error = copy.writing.get();
    if (error.ok()) {
      ++i;
      continue;
    }
    Fail(copy, error.Message().c_str(), ArchiveFailureReason(error.kind()));
    Settle(copy);
    written_.erase(written_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  ReportSettled();
}

bool CopyBatch::HoldBack(Decision& decision) {
  if (!decision.copy) return false;
  for (auto* list : {&written_, &named_}) {
    for (PendingCopy& copy : *list) {
      if (copy.ticket != decision.copy) continue;
      copy.reports.push_back(std::move(decision));
      return true;
    }
  }
  return false;
}

bool CopyBatch::IsFull() const {
  return !written_.empty() &&
         (written_.size() >= kMaxPendingCopies || writtenBytes_ >= kMaxPendingBytes || !RoomForAnotherCopy(writing_) ||
          (timed_ && std::chrono::steady_clock::now() - firstWritten_ >= kMaxPendingTime));
}

void CopyBatch::Fail(PendingCopy& copy, const char* why, FilingReason reason) {
  owner_.CopyFailed(reason);
  for (Decision& report : copy.reports) {
    report.outcome = FilingOutcome::kFailed;
    report.reason = reason;
    report.detail = why;
  }
}

void CopyBatch::FailAll(std::vector<PendingCopy>& copies, const char* why) {
  for (PendingCopy& copy : copies) Fail(copy, why);
}

// The file at path holds the copy's source bytes: the photo is held there
// already, and this copy is not needed.
void CopyBatch::HeldAt(PendingCopy& copy, const std::string& path) {
  for (Decision& report : copy.reports) {
    report.outcome = FilingOutcome::kAlreadyHeld;
    report.archivePath = path;
  }
}

bool CopyBatch::InBatch(const std::string& dest) const {
  for (auto* list : {&written_, &named_}) {
    for (const PendingCopy& copy : *list) {
      if (copy.dest == dest) return true;
    }
  }
  return false;
}

// Each step settles some copies, whose photos are reported at once: a copy
// is reported only once its name is on disk, or once it is known never to
// be.
void CopyBatch::FlushAndName(bool last) {
  LimitWriting(0);
  const bool flushed = FlushWritten();
  if (flushed) KeepSums();
  Settle(named_);  // their names went to disk with this flush
  ReportSettled();
  if (flushed) {
    NameWritten();
  } else {
    Settle(written_);  // no name for a copy not on disk
  }
  writtenBytes_ = 0;
  ReportSettled();
  if ((last || !RoomForAnotherCopy() || os::kNamesFlushedByTheirCopies) && !named_.empty()) {
    FlushNames();
    ReportSettled();
  }
  // The manifests' last names: they would ride on the next batch's flush.
  if (last && sums_) (void)sums_->Finish();
}

// One flush for the written copies' bytes and the names given before:
// false, with every one of them failed, when the system could not.
bool CopyBatch::FlushWritten() {
  std::vector<os::CopyJob*> jobs = JobsOf({&written_, &named_});
  if (jobs.empty() || os::SyncCopies(jobs.data(), jobs.size())) return true;
  FailAll(named_, "the copy's name could not be put on disk");
  FailAll(written_, "the copy could not be put on disk");
  return false;
}

// Gives each flushed copy its archive name, which never replaces a file.
// Copies that get no name vanish with their jobs once reported.
void CopyBatch::NameWritten() {
  for (PendingCopy& copy : written_) {
    NameCopy(copy);
    if (os::kNamesFlushedByTheirCopies && named_.size() >= kNamesFlushedTogether) FlushNames();
  }
  written_.clear();
}

void CopyBatch::Named(PendingCopy& copy, const std::string& path) {
  if (copy.summing || !copy.sum.empty()) copy.namedAs = path.substr(path.find_last_of(os::kSeparator) + 1);
  named_.push_back(std::move(copy));
}

// The sums of the named copies, kept in their day folders once their names
// are on disk and before they are settled: a copy is reported filed only
// once its sum is on disk too, and no sum stands for a name a power cut
// took back. All the day folders' sums go with one flush. A copy whose sum
// can't be kept fails (its file stays, and a later run finds it held); the
// manifest's failure to show a kept sum only leaves it to the next run to
// show.
void CopyBatch::KeepSums() {
  if (!sums_) return;
  std::map<std::string, std::vector<SumLine>> lines;
  std::map<std::string, std::vector<ClockRecordLine>> clocks;
  for (PendingCopy& copy : named_) {
    if (copy.namedAs.empty()) continue;
    os::Error error;
    if (copy.summing && !copy.summing->Hex(&copy.sum, &error)) {
      copy.namedAs.clear();
      Fail(copy, ("its sum could not be taken: " + error.Message()).c_str());
      continue;
    }
    copy.summing.reset();
    lines[copy.name.folder].push_back({copy.namedAs, copy.sum});
    if (!copy.corrected) continue;
    clocks[copy.name.folder].push_back(copy.clock);
    clocks[copy.name.folder].back().name = copy.namedAs;
  }
  if (lines.empty()) return;
  const std::map<std::string, os::Error> failed = sums_->Keep(lines);
  // A name made by a corrected time is kept only with its record, after
  // its sum.
  std::map<std::string, os::Error> unrecorded;
  for (const auto& folder : clocks) {
    os::Error error;
    if (!failed.count(folder.first) && !clockRecords_.Record(folder.first, folder.second, &error)) {
      unrecorded.emplace(folder.first, error);
    }
  }
  for (PendingCopy& copy : named_) {
    if (copy.namedAs.empty()) continue;
    copy.namedAs.clear();
    const auto failure = failed.find(copy.name.folder);
    const auto missing = copy.corrected ? unrecorded.find(copy.name.folder) : unrecorded.end();
    if (failure != failed.end()) {
      const os::Error& error = failure->second;
      Fail(copy, ("its sum could not be kept: " + error.Message()).c_str(), ArchiveFailureReason(error.kind()));
    } else if (missing != unrecorded.end()) {
      const os::Error& error = missing->second;
      Fail(copy, ("its clock correction could not be recorded: " + error.Message()).c_str(),
           ArchiveFailureReason(error.kind()));
    }
  }
}

// Names copy at its number, or, for a copy that keeps none of its own, at
// the lowest number below it found free now (ChooseShotNumber's rule,
// shot_number.h): the numbers this drop named, which hold its other photos,
// and those its copies still to be named were given are not looked at
// again. A name taken meanwhile by the same photo holds it: the copy is
// dropped, and the photo reported already held; by another, the copy fails.
void CopyBatch::NameCopy(PendingCopy& copy) {
  auto ours = [this](const NumberedName& name, const std::string& path) { return namedHere_.Has(name) || InBatch(path); };
  for (int from = 0; !copy.keepsNumber;) {
    const LowerNumber lower = FindLowerNumber(copy.name, from, copy.source.c_str(), stop_, ours);
    if (lower.holds == LowerNumber::Holds::kNothingBelow) break;
    const std::string path = lower.name.Path();
    if (lower.holds == LowerNumber::Holds::kSameBytes) {
      HeldAt(copy, path);
      return Settle(copy);
    }
    os::Error error;
    if (copy.job->Publish(path.c_str(), stop_, &error)) {
      for (Decision& report : copy.reports) report.archivePath = path;
      namedHere_.Note(lower.name);
      return Named(copy, path);
    }
    if (error.kind() != os::ErrorKind::kExists) return FailUnnamed(copy, error);
    if (TakenByThisPhoto(copy, path)) return Settle(copy);
    from = lower.name.number + 1;
  }
  os::Error error;
  if (copy.job->Publish(copy.dest.c_str(), stop_, &error)) {
    namedHere_.Note(copy.name);
    return Named(copy, copy.dest);
  }
  if (error.kind() != os::ErrorKind::kExists) return FailUnnamed(copy, error);
  if (TakenByThisPhoto(copy, copy.dest)) return Settle(copy);
  if (NameLater(copy)) return;
  Fail(copy, "another file took the archive name meanwhile");
  Settle(copy);
}

// A copy written anew takes a later number that is free: its own was taken
// while it was stopped. False when none could be given.
bool CopyBatch::NameLater(PendingCopy& copy) {
  if (copy.writtenAnew == 0 || copy.keepsNumber) return false;
  for (NumberedName later = copy.name; ++later.number <= kLastPhotoNumber;) {
    const std::string path = later.Path();
    if (namedHere_.Has(later) || InBatch(path) || os::PathExists(path.c_str())) continue;
    os::Error error;
    if (copy.job->Publish(path.c_str(), stop_, &error)) {
      for (Decision& report : copy.reports) report.archivePath = path;
      namedHere_.Note(later);
      Named(copy, path);
      return true;
    }
    if (error.kind() != os::ErrorKind::kExists) return false;
  }
  return false;
}

// After a name was found taken: what took it may be another run's
// reservation, watched until its copy is renamed over it.
bool CopyBatch::TakenByThisPhoto(PendingCopy& copy, const std::string& path) {
  if (os::LookAtArchiveName(path.c_str(), stop_, true) != os::NameState::kFile ||
      CompareFiles(copy.source.c_str(), path.c_str()) != 0) {
    return false;
  }
  HeldAt(copy, path);
  return true;
}

// A copy another run took for a leftover while this one was stopped is
// written anew, flushed, and named at the first free number again.
void CopyBatch::FailUnnamed(PendingCopy& copy, const os::Error& error) {
  if (error.kind() == os::ErrorKind::kCopyTaken && copy.writtenAnew < kMaxWritesAnew && WriteAnew(copy)) {
    return NameCopy(copy);
  }
  Fail(copy, error.Message().c_str(), ArchiveFailureReason(error.kind()));
  Settle(copy);
}

bool CopyBatch::WriteAnew(PendingCopy& copy) {
  ++copy.writtenAnew;
  const bool summed = copy.summing || !copy.sum.empty();
  os::SourceFile source;
  std::unique_ptr<os::CopyJob> job(new (std::nothrow) os::CopyJob);
  os::CopyJob* written = job.get();
  std::unique_ptr<CopySum> sum;
  if (!job || (summed && (!hashing_ || !(sum = hashing_->Start()))) || !source.Open(copy.source.c_str(), stop_) ||
      !job->Write(source, copy.name.folder.c_str(), nullptr, sum.get()) || !os::SyncCopies(&written, 1)) {
    return false;
  }
  copy.summing = std::move(sum);
  copy.sum.clear();
  copy.job = std::move(job);
  return true;
}

// One more flush, for the names given and not yet on disk.
void CopyBatch::FlushNames() {
  std::vector<os::CopyJob*> jobs = JobsOf({&named_});
  if (os::SyncCopies(jobs.data(), jobs.size())) {
    KeepSums();
  } else {
    FailAll(named_, "the copy's name could not be put on disk");
  }
  Settle(named_);
}

void CopyBatch::Settle(std::vector<PendingCopy>& copies) {
  for (PendingCopy& copy : copies) settled_.push_back(std::move(copy));
  copies.clear();
}

void CopyBatch::Settle(PendingCopy& copy) { settled_.push_back(std::move(copy)); }

void CopyBatch::ReportSettled() {
  std::vector<PendingCopy> done;
  done.swap(settled_);
  for (PendingCopy& copy : done) owner_.CopySettled(copy);
}
