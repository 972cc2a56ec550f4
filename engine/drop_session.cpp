#include "drop_session.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "date_folders.h"
#include "file_compare.h"
#include "file_sum.h"
#include "sha256.h"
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

DropSession::DropSession(const DropSettings& settings)
    : settings_(settings), batch_(*this, settings.stop, settings.sums ? &sums_ : nullptr) {
  if (settings.dryRun && settings.comparesInFlight > 0) {
    ahead_.reset(new CompareAhead(settings.stop, settings.comparesInFlight));
  }
}

namespace {

// A held photo is mostly at the first numbers of its second.
constexpr int kNumbersComparedAhead = 4;

}  // namespace

void DropSession::CompareAheadOf(const char* sourcePath, const CaptureTime& t, const char* extension) {
  if (!ahead_) return;
  std::vector<std::string> paths;
  for (int number = 0; number < kNumbersComparedAhead; ++number) {
    char dest[kPathBufferSize];
    if (!MakeArchiveName(t, number, extension, dest)) break;
    paths.emplace_back(dest);
  }
  ahead_->Queue(sourcePath, std::move(paths));
}

void DropSession::ForgetComparesOf(const std::vector<std::string>& sourcePaths) {
  if (ahead_) ahead_->Forget(sourcePaths);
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
  // A file found held whose sum is to be kept is summed as it is compared:
  // the archive's copy is read once.
  os::Sha256 hasher;
  const bool summing = KeepsNoSumOf(dest);
  int differs = 1;
  if (summing || !ahead_ || !ahead_->Take(source.Path(), source.Size(), dest, &differs)) {
    differs = CompareFiles(source, dest, summing ? &hasher : nullptr);
  }
  if (differs != 0) return NameHolder::kAnotherPhoto;
  os::Sha256Digest digest;
  if (summing && hasher.Finish(&digest)) heldSums_[dest] = Sha256Hex(digest);
  return NameHolder::kThisPhoto;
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
  os::Error error;
  os::Sha256 hasher;
  os::Sha256Digest digest;
  if (!job->Write(source, name.folder.c_str(), &error, settings_.sums ? &hasher : nullptr) ||
      (settings_.sums && !hasher.Finish(&digest, &error))) {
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
  if (settings_.sums) copy.sum = Sha256Hex(digest);
  batch_.Add(std::move(copy));
  return true;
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
  if (!KeepsNoSumOf(path.c_str())) return;
  const size_t cut = path.find_last_of(os::kSeparator);
  const std::string folder = path.substr(0, cut), name = path.substr(cut + 1);
  auto compared = heldSums_.find(path);
  std::string hex;
  if (compared != heldSums_.end()) {
    hex = compared->second;
    heldSums_.erase(compared);
  } else if (!SumOfFile(path.c_str(), &hex)) {
    return;
  }
  if (!sums_.Record(folder, {{name, hex}})) return;
  sumsKnown_[folder].insert(name);
  (void)sums_.Show(folder);
}

void DropSession::NoteSumKept(const std::string& path) {
  const size_t cut = path.find_last_of(os::kSeparator);
  auto known = sumsKnown_.find(path.substr(0, cut));
  if (cut != std::string::npos && known != sumsKnown_.end()) known->second.insert(path.substr(cut + 1));
}

// The names the day folder keeps sums for, read once a drop; null where
// they can't be read.
std::set<std::string>* DropSession::SumsKnownIn(const std::string& folder) {
  auto known = sumsKnown_.find(folder);
  if (known != sumsKnown_.end()) return &known->second;
  // Sums a killed run kept in its journal without showing them are shown
  // first.
  (void)sums_.Show(folder);
  ManifestText kept;
  if (!ReadDayFolderSums(folder, &kept)) return nullptr;
  known = sumsKnown_.emplace(folder, std::set<std::string>()).first;
  for (const SumLine& sum : kept.sums) known->second.insert(sum.name);
  return &known->second;
}

// True when this drop keeps sums and the day folder of path keeps none for
// it.
bool DropSession::KeepsNoSumOf(const char* path) {
  if (!settings_.sums || settings_.dryRun) return false;
  const char* cut = std::strrchr(path, os::kSeparator);
  if (!cut || !cut[1]) return false;
  const std::set<std::string>* known = SumsKnownIn(std::string(path, cut));
  return known && !known->count(cut + 1);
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
    // A copy is reported filed only with its sum kept: the names known to
    // have sums stay true for the rest of the drop.
    if (report.outcome == FilingOutcome::kCopied && !copy.sum.empty()) NoteSumKept(report.archivePath);
    Emit(report);
  }
}

void DropSession::Emit(const Decision& decision) const {
  if (settings_.observer) settings_.observer(decision.View(), settings_.observerContext);
}
