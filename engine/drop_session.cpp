#include "drop_session.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "date_folders.h"
#include "file_compare.h"
#include "sum_manifest.h"

namespace {

bool SameDay(const CaptureTime& a, const CaptureTime& b) {
  using F = CaptureField;
  return a[F::kDay] == b[F::kDay] && a[F::kMonth] == b[F::kMonth] && a[F::kYear] == b[F::kYear];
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
    if (made) madeDays_.Mark(t, 3);
    readyFolders_.Mark(t, 3);
  }
  lastReadyDay_ = t;
  lastReadyFolder_ = folder;
  return true;
}

NameHolder DropSession::HolderOf(const char* dest, os::SourceFile& source, CopyTicket* by) {
  if (by) *by = 0;
  auto taken = taken_.find(dest);
  if (taken != taken_.end()) {
    if (CompareFiles(source, taken->second.source.c_str()) != 0) return NameHolder::kAnotherPhoto;
    if (by) *by = taken->second.copy;
    return NameHolder::kThisPhoto;
  }
  if (!os::PathExists(dest)) return NameHolder::kNobody;
  return CompareFiles(source, dest) == 0 ? NameHolder::kThisPhoto : NameHolder::kAnotherPhoto;
}

bool DropSession::IsFree(const char* dest) const { return !taken_.count(dest) && !os::PathExists(dest); }

bool DropSession::Copy(const char* sourcePath, os::SourceFile& source, const NumberedName& name, const char* dest,
                       bool keepsNumber, CopyTicket* ticket, FilingFailure* failure) {
  *ticket = 0;
  if (settings_.dryRun) {
    taken_.emplace(dest, Taken{sourcePath, 0});
    return true;
  }
  std::unique_ptr<os::CopyJob> job(new (std::nothrow) os::CopyJob);
  if (!job) {
    *failure = {FilingReason::kCopyFailed, "out of memory"};
    return false;
  }
  std::unique_ptr<CopySum> sum;
  if (settings_.sums && !(sum = settings_.sums->Start())) {
    *failure = {FilingReason::kCopyFailed, "out of memory"};
    return false;
  }
  std::future<os::Error> writing = WriteAtOnce(source, name.folder, *job, sum.get());
  os::Error error;
  if (!writing.valid() && !job->Write(source, name.folder.c_str(), &error, sum.get())) {
    *failure = {ArchiveFailureReason(error.kind()), error.Message()};
    RemoveDayFolderIfEmpty(name);
    return false;
  }
  *ticket = ++lastTicket_;
  taken_.emplace(dest, Taken{sourcePath, *ticket});
  PendingCopy copy;
  copy.ticket = *ticket;
  copy.name = name;
  copy.dest = dest;
  copy.source = sourcePath;
  copy.job = std::move(job);
  copy.keepsNumber = keepsNumber;
  copy.summing = std::move(sum);
  copy.writing = std::move(writing);
  batch_.Add(std::move(copy), source.Size());
  return true;
}

// Where copies into folder go faster several at once, job is written on a
// thread of its own from a second handle on source, while the filing goes
// on; its failure is then reported with its batch. No future where the
// copy is to be written here and now.
std::future<os::Error> DropSession::WriteAtOnce(os::SourceFile& source, const std::string& folder, os::CopyJob& job,
                                                CopySum* sum) {
  auto known = overlapping_.find(folder);
  if (known == overlapping_.end()) known = overlapping_.emplace(folder, os::CopiesOverlap(folder.c_str())).first;
  std::unique_ptr<os::SourceFile> shared(known->second ? new (std::nothrow) os::SourceFile : nullptr);
  if (!shared || !source.ShareWith(shared.get())) return {};
  batch_.LimitWriting(CopyBatch::kCopiesWrittenAtOnce - 1);
  try {
    return std::async(std::launch::async, [&job, folder, sum, from = std::move(shared)] {
      // A write that went well may leave the error of a way it tried first.
      os::Error error;
      if (job.Write(*from, folder.c_str(), &error, sum)) return os::Error();
      return error.ok() ? os::Error(os::ErrorKind::kOther, "cannot copy", "") : error;
    });
  } catch (...) {
    return {};  // no thread to be had: written here
  }
}

void DropSession::RemoveDayFolderIfEmpty(const NumberedName& name) {
  if (!madeDays_.Has(name.time, 3)) return;
  // A copy of this drop still on its way there may be written unnamed (the
  // folder then looks empty): the folder stays for it.
  const std::string inFolder = name.folder + os::kSeparator;
  for (const auto& taken : taken_) {
    if (taken.first.compare(0, inFolder.size(), inFolder) == 0) return;
  }
  if (!os::RemoveEmptyFolder(name.folder.c_str())) return;
  madeDays_.Clear(name.time, 3);
  readyFolders_.Clear(name.time, 3);
  knownFolders_.Clear(name.time, 3);
  if (lastReadyFolder_ == name.folder) lastReadyFolder_.clear();
}

void DropSession::Report(Decision decision) {
  if (decision.outcome == FilingOutcome::kFailed) NoteFailure(decision.reason);
  if (batch_.HoldBack(decision)) return;
  if (decision.outcome == FilingOutcome::kAlreadyHeld) KeepSumOfHeld(decision.archivePath);
  Emit(decision);
}

// A file found holding a photo's bytes whose day folder has no sum for it
// (filed before sums, by the window, or by a run killed before it kept
// them): its sum is kept now, taken from the archive's copy just found
// equal to the photo. Where it can't be, the file stays as unsealed as it
// was, and is still held.
void DropSession::KeepSumOfHeld(const std::string& path) {
  if (!settings_.sums || settings_.dryRun || path.empty()) return;
  const size_t cut = path.find_last_of(os::kSeparator);
  if (cut == std::string::npos) return;
  const std::string folder = path.substr(0, cut), name = path.substr(cut + 1);
  auto known = sumsKnown_.find(folder);
  if (known == sumsKnown_.end()) {
    // Sums a killed run kept in its journal without showing them are
    // shown first.
    (void)sums_.Show(folder);
    ManifestText kept;
    if (!ReadDayFolderSums(folder, &kept)) return;
    known = sumsKnown_.emplace(folder, std::set<std::string>()).first;
    for (const SumLine& sum : kept.sums) known->second.insert(sum.name);
  }
  std::string hex;
  if (known->second.count(name) || !settings_.sums->SumOfFile(path.c_str(), &hex)) return;
  if (!sums_.Record(folder, {{name, hex}})) return;
  known->second.insert(name);
  (void)sums_.Show(folder);
}

void DropSession::NoteFailure(FilingReason reason) {
  bool refusedForGood = reason == FilingReason::kDiskFull || reason == FilingReason::kArchiveReadOnly;
  if (settings_.stopOnFullArchive && refusedForGood && copiesStoppedBy_ == FilingReason::kNone) copiesStoppedBy_ = reason;
}

void DropSession::CopyFailed(FilingReason reason) {
  ++failedCopies_;
  NoteFailure(reason);
}

// A settled copy's name is no longer this drop's to answer for, being on
// disk (or free again).
void DropSession::CopySettled(PendingCopy& copy) {
  taken_.erase(copy.dest);
  for (const Decision& report : copy.reports) {
    // Its copy was dropped for a file found holding the same bytes.
    if (report.outcome == FilingOutcome::kAlreadyHeld) KeepSumOfHeld(report.archivePath);
    Emit(report);
  }
}

void DropSession::Emit(const Decision& decision) const {
  if (settings_.observer) settings_.observer(decision.View(), settings_.observerContext);
}
