#include "drop_session.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "archive_path.h"
#include "date_folders.h"
#include "file_compare.h"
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
    : settings_(settings), batch_(*this, settings.stop, settings.sums ? &sums_ : nullptr, settings.sums) {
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

namespace {

constexpr size_t kSecondPrefixSize = 16;

// The number of the archive name `name` (bare) when it is one of like's
// second and extension; else -1.
int NumberInSecond(const std::string& name, const NumberedName& like) {
  CaptureTime time;
  int number;
  std::string extension;
  if (!ParseArchiveFileName(name.c_str(), &time, &number, &extension)) return -1;
  return time == like.time && extension == like.extension ? number : -1;
}

bool SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t cut = path.find_last_of(os::kSeparator);
  if (cut == std::string::npos) return false;
  *folder = path.substr(0, cut);
  *name = path.substr(cut + 1);
  return true;
}

}  // namespace

NameHolder DropSession::HolderOf(const char* dest, os::SourceFile& source, CopyTicket* by, const char* sourcePath) {
  if (by) *by = 0;
  auto taken = taken_.find(dest);
  if (taken != taken_.end()) {
    if (CompareFiles(source, taken->second.source.c_str()) != 0) return NameHolder::kAnotherPhoto;
    if (by) *by = taken->second.copy;
    return NameHolder::kThisPhoto;
  }
  if (!os::PathExists(dest)) return NameHolder::kNobody;
  std::string own, folder, name;
  const bool split = SplitPath(dest, &folder, &name);
  const std::string* filed = split ? content_.SumOf(folder, name) : nullptr;
  if (sourcePath && filed && TrustsSumsIn(folder) && content_.SumOfSource(sourcePath, source, &own)) {
    return *filed == own ? NameHolder::kThisPhoto : NameHolder::kAnotherPhoto;
  }
  // A file found held whose sum is to be kept is summed as it is compared:
  // the archive's copy is read once.
  os::Sha256 hasher;
  const bool summing = split && !filed && KeepsNoSumOf(folder, name);
  int differs = 1;
  if (summing || !ahead_ || !ahead_->Take(source.Path(), source.Size(), dest, &differs)) {
    differs = CompareFiles(source, dest, summing ? &hasher : nullptr);
  }
  if (differs != 0) return NameHolder::kAnotherPhoto;
  os::Sha256Digest digest;
  if (summing && hasher.Finish(&digest)) heldSums_[dest] = Sha256Hex(digest);
  return NameHolder::kThisPhoto;
}

bool DropSession::TrustsSumsIn(const std::string& folder) {
  return settings_.trustSums && content_.ReadBackIsCostly(folder);
}

const std::string* DropSession::FiledSumOf(const std::string& dest) {
  std::string folder, name;
  return SplitPath(dest, &folder, &name) ? content_.SumOf(folder, name) : nullptr;
}

int DropSession::NumberHolding(const NumberedName& like, const char* sourcePath, os::SourceFile& source, int except,
                               int from) {
  if (!settings_.heldUnderAnyNumber || !source.IsOpen()) return -1;
  std::string folder, prefix;
  if (!SplitPath(like.At(0).Path(), &folder, &prefix)) return -1;
  prefix.resize(kSecondPrefixSize);  // "YYYYMMDD-HHMMSS-": the names of the second sort together
  const std::map<std::string, std::string>& sums = content_.SumsIn(like.folder);
  const bool trusted = TrustsSumsIn(like.folder);
  std::string own;
  bool summed = false;
  int lowest = -1;
  for (auto sum = sums.lower_bound(prefix);
       sum != sums.end() && sum->first.compare(0, prefix.size(), prefix) == 0; ++sum) {
    const int number = NumberInSecond(sum->first, like);
    if (number < from || number == except || (lowest >= 0 && number > lowest)) continue;
    if (!summed && !(summed = content_.SumOfSource(sourcePath, source, &own))) break;
    if (sum->second != own) continue;
    const std::string path = like.At(number).Path();
    if (!os::PathExists(path.c_str()) || (!trusted && CompareFiles(source, path.c_str()) != 0)) continue;
    lowest = number;
  }
  // A name with no sum (filed by the window, or before sums were kept) is
  // held against the source byte for byte.
  const std::vector<std::string>& names = content_.NamesIn(like.folder);
  for (auto name = std::lower_bound(names.begin(), names.end(), prefix);
       name != names.end() && name->compare(0, prefix.size(), prefix) == 0; ++name) {
    const int number = NumberInSecond(*name, like);
    if (number < from || number == except || (lowest >= 0 && number > lowest) || sums.count(*name)) continue;
    if (CompareFiles(source, like.At(number).Path().c_str()) == 0) lowest = number;
  }
  return lowest;
}

bool DropSession::IsFree(const char* dest) const { return !taken_.count(dest) && !os::PathExists(dest); }

bool DropSession::Copy(const char* sourcePath, os::SourceFile& source, const NumberedName& name, const char* dest,
                       bool keepsNumber, CopyTicket* ticket, FilingFailure* failure) {
  *ticket = 0;
  if (settings_.dryRun) {
    taken_.emplace(dest, Taken{sourcePath, 0});
    return true;
  }
  // The archive lists a correction before any name is made by it.
  os::Error indexError;
  if (corrections_.count(sourcePath) && !IndexCorrection(&indexError)) {
    *failure = {ArchiveFailureReason(indexError.kind()),
                "its clock correction could not be recorded: " + indexError.Message()};
    return false;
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
  const auto correction = corrections_.find(sourcePath);
  if (correction != corrections_.end()) {
    copy.corrected = true;
    copy.clock = correction->second;
    corrections_.erase(correction);
  }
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

const std::vector<int64_t>& DropSession::RecordedCorrections() {
  if (!correctionsRead_) {
    char root[kPathBufferSize];
    if (MakeArchivePath("", root)) recordedCorrections_ = ReadRecordedCorrections(root);
    correctionsRead_ = true;
  }
  return recordedCorrections_;
}

void DropSession::NoteCorrection(const char* sourcePath, ClockRecordLine record) {
  corrections_[sourcePath] = std::move(record);
}

bool DropSession::IndexCorrection(os::Error* error) {
  char root[kPathBufferSize];
  if (!MakeArchivePath("", root)) {
    *error = os::Error(os::ErrorKind::kOther, "cannot record the clock correction", "the archive path is too long");
    return false;
  }
  // A name moved by another span than this run's is held under a span
  // the archive lists already.
  return batch_.ClockRecords().Index(root, settings_.rules.clock, error);
}

void DropSession::Report(Decision decision) {
  const auto correction = corrections_.find(decision.path);
  ClockRecordLine record;
  const bool corrected = correction != corrections_.end();
  if (corrected) {
    record = std::move(correction->second);
    corrections_.erase(correction);
  }
  if (decision.outcome == FilingOutcome::kFailed) NoteFailure(decision.reason);
  if (batch_.HoldBack(decision)) return;
  if (decision.outcome == FilingOutcome::kAlreadyHeld) KeepSumOfHeld(decision.archivePath);
  if (decision.outcome == FilingOutcome::kAlreadyHeld && corrected) KeepRecordOfHeld(decision.archivePath, record);
  Emit(decision);
}

// A file found holding a photo's bytes whose day folder has no sum for it
// (filed before sums, by the window, or by a run killed before it kept
// them): its sum is kept now, taken from the archive's copy just found
// equal to the photo. Where it can't be, the file stays as unsealed as it
// was, and is still held.
void DropSession::KeepSumOfHeld(const std::string& path) {
  std::string folder, name;
  if (path.empty() || !SplitPath(path, &folder, &name) || !KeepsNoSumOf(folder, name)) return;
  auto compared = heldSums_.find(path);
  std::string hex;
  if (compared != heldSums_.end()) {
    hex = compared->second;
    heldSums_.erase(compared);
  } else if (!settings_.sums->SumOfFile(path.c_str(), &hex)) {
    return;
  }
  if (!sums_.Record(folder, {{name, hex}})) return;
  content_.Note(folder, name, hex);
  (void)sums_.Show(folder);
}

// Sums a killed run kept in its journal without showing them are shown
// first, once a drop for each day folder.
bool DropSession::KeepsNoSumOf(const std::string& folder, const std::string& name) {
  if (!settings_.sums || settings_.dryRun) return false;
  if (sumsShown_.insert(folder).second) (void)sums_.Show(folder);
  return !content_.SumOf(folder, name);
}

// A file found holding a photo under a corrected time whose day folder has
// no record of it (its run was killed between its name and its record) is
// recorded now, as its sum is.
void DropSession::KeepRecordOfHeld(const std::string& path, ClockRecordLine record) {
  if (!settings_.sums || settings_.dryRun) return;
  const size_t cut = path.find_last_of(os::kSeparator);
  if (cut == std::string::npos) return;
  const std::string folder = path.substr(0, cut);
  record.name = path.substr(cut + 1);
  auto known = clocksKnown_.find(folder);
  if (known == clocksKnown_.end()) {
    known = clocksKnown_.emplace(folder, std::set<std::string>()).first;
    for (const auto& line : ReadClockRecords(folder)) known->second.insert(line.first);
  }
  os::Error error;
  // A span this run did not ask for was found through the root's list.
  if (known->second.count(record.name) || (settings_.rules.clock.given && !IndexCorrection(&error))) return;
  if (batch_.ClockRecords().Record(folder, {record}, &error)) known->second.insert(record.name);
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
    // Its sum is kept: later looks at its name need not read it back.
    std::string folder, name;
    if (report.outcome == FilingOutcome::kCopied && !copy.sum.empty() &&
        SplitPath(report.archivePath, &folder, &name)) {
      content_.Note(folder, name, copy.sum);
    }
    // Its copy was dropped for a file found holding the same bytes.
    if (report.outcome == FilingOutcome::kAlreadyHeld) KeepSumOfHeld(report.archivePath);
    Emit(report);
  }
}

void DropSession::Emit(const Decision& decision) const {
  if (settings_.observer) settings_.observer(decision.View(), settings_.observerContext);
}
