#include "archive_sum_check.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "archive_name.h"
#include "os.h"

namespace {

// Sums taken while sealing are kept this many at a time, so a stop loses
// little of a large day folder's work.
constexpr size_t kSealsKeptTogether = 256;

unsigned HashThreads(unsigned asked) {
  if (asked > 0) return asked;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores < 8 ? cores : 8;
}

}  // namespace

ArchiveSumCheck::ArchiveSumCheck(ArchiveFindings& findings, const ArchiveCheckSettings& settings)
    : findings_(findings),
      settings_(settings),
      now_(static_cast<int64_t>(std::time(nullptr))),
      sums_(HashThreads(settings.hashThreads)) {}

// The files of the folder that will be hashed, to be hashed ahead of the
// check: those with sums but the ones a scrub passes over, and, sealing,
// the photos and videos without.
std::vector<std::string> ArchiveSumCheck::ToRead(const std::vector<std::string>& names) const {
  std::vector<std::string> toRead;
  for (const std::string& name : names) {
    if (!sums_.Has(name)) {
      CaptureTime named;
      int number;
      std::string extension;
      if (settings_.seal && ParseArchiveFileName(name.c_str(), &named, &number, &extension)) toRead.push_back(name);
      continue;
    }
    uint64_t size = 0;
    if (settings_.recheckAfterSeconds >= 0 &&
        (!os::GetFileSize((folder_ + os::kSeparator + name).c_str(), &size) ||
         checkTimes_.Fresh(name, size, now_, settings_.recheckAfterSeconds))) {
      continue;
    }
    toRead.push_back(name);
  }
  return toRead;
}

void ArchiveSumCheck::StartDayFolder(const std::string& folder, const std::vector<std::string>& names) {
  folder_ = folder;
  sealedHere_ = false;
  os::Error error;
  // What killed runs left under temporary names is removed, as filing does.
  if (settings_.seal) os::RemoveStaleCopies(folder.c_str());
  sumsRead_ = sums_.Load(folder, &error);
  if (!sumsRead_) {
    findings_.Tell(folder + os::kSeparator + kManifestName, ArchiveProblem::kUnreadable,
                   "the day folder's sums can't be read, so its files are not held against them: " + error.reason());
  }
  if (settings_.recheckAfterSeconds >= 0) checkTimes_.Load(folder);
  if (sumsRead_) sums_.HashAhead(ToRead(names));
}

bool ArchiveSumCheck::Before(const std::string& path, const std::string& name, media::MediaKind kind, bool sidecar) {
  sidecar_ = sidecar;
  name_ = name;
  match_ = SumMatch::kNoSum;
  passedOver_ = false;
  size_ = 0;
  os::GetFileSize(path.c_str(), &size_);
  if (settings_.recheckAfterSeconds >= 0 && sumsRead_ && sums_.Has(name) &&
      checkTimes_.Fresh(name, size_, now_, settings_.recheckAfterSeconds)) {
    sums_.PassOver(name);
    passedOver_ = true;
    ++findings_.Totals().passedOver;
    findings_.Read(size_);  // done with, for the progress
    return false;
  }
  if (!sumsRead_) return true;
  os::Error error;
  match_ = sums_.Match(name, &error);
  if (match_ != SumMatch::kNoSum) ++findings_.Totals().hadSums;
  const SumFinding finding = JudgeFiledFile(match_, StructureCheck::kSound, sidecar);
  switch (finding.verdict) {
    case SumVerdict::kUnreadable:
      findings_.Tell(path, ArchiveProblem::kUnreadable, error.reason(), kind);
      return false;
    case SumVerdict::kDamaged:
      findings_.Read(size_);
      findings_.Tell(path, ArchiveProblem::kDamagedSinceFiled,
                     "its bytes are not those its sum was taken from when it was filed", kind);
      return false;
    case SumVerdict::kEditedSinceFiled:
      findings_.Tell(path, ArchiveProblem::kEditedSinceFiled,
                     "its bytes differ from its sum when filed; tools write their edits into sidecars", kind);
      break;
    default:
      break;
  }
  findings_.SetAsFiled(match_ == SumMatch::kMatches);
  return true;
}

void ArchiveSumCheck::After(const std::string& path, media::MediaKind kind, bool structureFault,
                            const std::string& goodDetail) {
  findings_.SetAsFiled(false);
  if (!sumsRead_) {
    if (!structureFault) findings_.TellGood(path, kind, goodDetail);
    return;
  }
  const SumFinding finding =
      JudgeFiledFile(match_, structureFault ? StructureCheck::kFault : StructureCheck::kSound, sidecar_);
  if (settings_.seal && finding.verdict == SumVerdict::kUnsealed) {
    Seal(path, kind);
    return;
  }
  // Sealing refuses a file its check finds at fault: a sum never blesses damage.
  if (settings_.seal && finding.verdict == SumVerdict::kFaultUnsealed) {
    ++findings_.Totals().refused;
  } else if (finding.verdict == SumVerdict::kUnsealed || finding.verdict == SumVerdict::kFaultUnsealed) {
    ++findings_.Totals().unsealed;
  }
  // Only a file held against its sum is sound enough to be passed over later.
  if (!finding.problem && match_ != SumMatch::kNoSum && settings_.recheckAfterSeconds >= 0) {
    checkTimes_.Checked(name_, size_, now_);
  }
  if (finding.verdict == SumVerdict::kSound) findings_.TellGood(path, kind, goodDetail);
  if (finding.verdict == SumVerdict::kUnsealed) {
    findings_.TellGood(path, kind, "unsealed: no sum kept for it" + (goodDetail.empty() ? "" : "; " + goodDetail));
  }
}

// The file was just read through and found sound; its sum, taken from its
// bytes ahead of the check or now, is kept with the folder's.
void ArchiveSumCheck::Seal(const std::string& path, media::MediaKind kind) {
  std::string hex;
  os::Error error;
  if (!sums_.SumOf(name_, &hex, &error)) {
    ++findings_.Totals().refused;
    findings_.Tell(path, ArchiveProblem::kUnreadable, error.reason(), kind);
    return;
  }
  seals_.push_back({name_, hex});
  if (seals_.size() >= kSealsKeptTogether) KeepSeals();
  findings_.TellGood(path, kind, "sealed: its sum is kept now");
}

void ArchiveSumCheck::KeepSeals() {
  if (seals_.empty()) return;
  os::Error error;
  if (writer_.Record(folder_, seals_, &error)) {
    findings_.Totals().sealed += seals_.size();
    sealedHere_ = true;
  } else {
    findings_.Totals().unsealed += seals_.size();
    findings_.Tell(folder_ + os::kSeparator + kManifestName, ArchiveProblem::kSumsNotKept,
                   "the sums of " + std::to_string(seals_.size()) + " files could not be kept: " + error.reason());
  }
  seals_.clear();
}

void ArchiveSumCheck::EndDayFolder(const std::vector<std::string>& names) {
  if (!sumsRead_) return;
  sums_.Stop();
  for (const std::string& name : sums_.Missing()) {
    if (std::binary_search(names.begin(), names.end(), name)) continue;  // there, told by what else it is
    findings_.Tell(folder_ + os::kSeparator + name, ArchiveProblem::kMissing,
                   std::string("its sum stands in the day folder's ") + kManifestName + ", the file is gone");
  }
  KeepSeals();
  os::Error error;
  // The sums are kept in the journal; the manifest shows them (and those a
  // stopped run left in its own), or its next writer will.
  const bool show = sealedHere_ || (settings_.seal && !sums_.Shown());
  if (show && !writer_.Show(folder_, &error)) {
    findings_.Tell(folder_ + os::kSeparator + kManifestName, ArchiveProblem::kSumsNotKept,
                   "kept in the folder's journal, but the manifest could not be brought up to date: " + error.reason());
  }
  if (settings_.recheckAfterSeconds >= 0 && !checkTimes_.Save(&error)) {
    findings_.Tell(folder_ + os::kSeparator + kCheckTimesName, ArchiveProblem::kCheckTimesNotKept,
                   "when its files were checked could not be kept, so they will be read again: " + error.reason());
  }
}
