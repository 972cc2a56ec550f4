/*
 * Holds one day folder's files against its kept sums: Load starts a folder afresh, Match ticks off
 * each name it judges, and Missing, asked last, gives the sums never ticked off.
 */
#include "day_folder_sum_check.h"

#include "sum_store.h"

bool DayFolderSumCheck::Load(const std::string& folder, os::Error* error) {
  folder_ = folder;
  sums_.clear();
  matched_.clear();
  ManifestText kept;
  // After a failed read no sums are left, so Match would answer kNoSum and Missing nothing.
  shown_ = true;
  if (!ReadDayFolderSums(folder, &kept, error, &shown_)) return false;
  // Of two lines for one name, emplace keeps the first.
  for (const SumLine& sum : kept.sums) sums_.emplace(sum.name, sum.hex);
  return true;
}

SumMatch DayFolderSumCheck::Match(const std::string& name, os::Error* error) {
  // Ticked off before the read, so an unreadable file is not also counted as missing.
  matched_.insert(name);
  const auto recorded = sums_.find(name);
  if (recorded == sums_.end()) return SumMatch::kNoSum;
  std::string hex;
  if (!ahead_.Sum(folder_, name, &hex, error)) return SumMatch::kUnreadable;
  return recorded->second == hex ? SumMatch::kMatches : SumMatch::kDiffers;
}

std::vector<std::string> DayFolderSumCheck::Missing() const {
  std::vector<std::string> missing;
  for (const auto& sum : sums_) {
    if (!matched_.count(sum.first)) missing.push_back(sum.first);
  }
  return missing;
}
