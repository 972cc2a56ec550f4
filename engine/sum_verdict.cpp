#include "sum_verdict.h"

SumFinding JudgeFiledFile(SumMatch match, StructureCheck structure, bool sidecar) {
  const bool sound = structure == StructureCheck::kSound;
  switch (match) {
    case SumMatch::kMatches:
      return sound ? SumFinding{SumVerdict::kSound, false} : SumFinding{SumVerdict::kFaultAsFiled, false};
    case SumMatch::kDiffers:
      // A changed byte anywhere is named as such, whatever the structure
      // then looks like: a flip that breaks a marker is no file cut short.
      return sidecar ? SumFinding{SumVerdict::kEditedSinceFiled, false} : SumFinding{SumVerdict::kDamaged, true};
    case SumMatch::kNoSum:
      return sound ? SumFinding{SumVerdict::kUnsealed, false} : SumFinding{SumVerdict::kFaultUnsealed, true};
    case SumMatch::kNoFile:
      return {SumVerdict::kMissing, true};
    case SumMatch::kUnreadable:
      break;
  }
  return {SumVerdict::kUnreadable, true};
}
