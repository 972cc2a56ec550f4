#include "archive_sum_check.h"

#include <algorithm>

#include "os.h"
#include "sum_store.h"

void ArchiveSumCheck::StartDayFolder(const std::string& folder) {
  folder_ = folder;
  os::Error error;
  sumsRead_ = sums_.Load(folder, &error);
  if (!sumsRead_) {
    findings_.Tell(folder + os::kSeparator + kManifestName, ArchiveProblem::kUnreadable,
                   "the day folder's sums can't be read, so its files are not held against them: " + error.reason());
  }
}

bool ArchiveSumCheck::Before(const std::string& path, const std::string& name, media::MediaKind kind, bool sidecar) {
  sidecar_ = sidecar;
  match_ = SumMatch::kNoSum;
  if (!sumsRead_) return true;
  os::Error error;
  match_ = sums_.Match(name, &error);
  const SumFinding finding = JudgeFiledFile(match_, StructureCheck::kSound, sidecar);
  switch (finding.verdict) {
    case SumVerdict::kUnreadable:
      findings_.Tell(path, ArchiveProblem::kUnreadable, error.reason(), kind);
      return false;
    case SumVerdict::kDamaged: {
      uint64_t size = 0;
      os::GetFileSize(path.c_str(), &size);
      findings_.Read(size);
      findings_.Tell(path, ArchiveProblem::kDamagedSinceFiled,
                     "its bytes are not those its sum was taken from when it was filed", kind);
      return false;
    }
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
  if (finding.verdict == SumVerdict::kUnsealed || finding.verdict == SumVerdict::kFaultUnsealed) {
    ++findings_.Totals().unsealed;
  }
  if (finding.verdict == SumVerdict::kSound) findings_.TellGood(path, kind, goodDetail);
  if (finding.verdict == SumVerdict::kUnsealed) {
    findings_.TellGood(path, kind, "unsealed: no sum kept for it" + (goodDetail.empty() ? "" : "; " + goodDetail));
  }
}

void ArchiveSumCheck::EndDayFolder(const std::vector<std::string>& names) {
  if (!sumsRead_) return;
  for (const std::string& name : sums_.Missing()) {
    if (std::binary_search(names.begin(), names.end(), name)) continue;  // there, told by what else it is
    findings_.Tell(folder_ + os::kSeparator + name, ArchiveProblem::kMissing,
                   std::string("its sum stands in the day folder's ") + kManifestName + ", the file is gone");
  }
}
