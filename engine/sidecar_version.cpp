/*
 * Judges a card's sidecar from the caller's sums and flag alone, reading no file.
 */
#include "sidecar_version.h"

SidecarStanding JudgeCardSidecar(CompanionKind kind, const std::string* filedSum, const std::string& cardSum,
                                 bool archiveSound) {
  if (!IsEditSidecar(kind)) return SidecarStanding::kDiffers;
  // A null filed sum or an empty card sum never matches, which leads to kNewVersion.
  const bool filedFromCard = filedSum && !cardSum.empty() && *filedSum == cardSum;
  return filedFromCard && archiveSound ? SidecarStanding::kHeldAsFiled : SidecarStanding::kNewVersion;
}
