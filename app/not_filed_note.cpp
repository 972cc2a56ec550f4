/*
 * Tallies failed and unattempted files by reason, then writes the total and the commonest reason
 * as one line.
 */
#include "not_filed_note.h"

#include <cinttypes>
#include <cstdio>

void CNotFiledNote::Reset() { m_mapNotFiled.clear(); }

void CNotFiledNote::OnFiled(const FilingReport& report, void* pContext) {
  if (report.outcome != FilingOutcome::kFailed && report.outcome != FilingOutcome::kNotAttempted) return;
  ++static_cast<CNotFiledNote*>(pContext)->m_mapNotFiled[report.reason];
}

int CNotFiledNote::Format(char* szText, size_t nSize) const {
  uint64_t nTotal = 0;
  const std::pair<const FilingReason, uint64_t>* pCommonest = nullptr;
  for (const auto& entry : m_mapNotFiled) {
    nTotal += entry.second;
    // Strictly greater, so on a tie such as 3 and 3 the lower reason stays.
    if (pCommonest == nullptr || entry.second > pCommonest->second) pCommonest = &entry;
  }
  if (nTotal == 0 || nSize == 0) return 0;
  int n = std::snprintf(szText, nSize, "%" PRIu64 " not filed: %s", nTotal, FilingReasonText(pCommonest->first));
  if (n < 0) return 0;
  // snprintf returns the untruncated length: 70 in a 64-byte buffer becomes 63.
  return static_cast<int>(static_cast<size_t>(n) < nSize ? n : nSize - 1);
}
