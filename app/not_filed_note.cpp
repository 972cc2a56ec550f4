/*
 * Tallies a batch's outcomes by reason and words the tallies as one or two lines; OnFiled adds,
 * Format only reads, Reset empties.
 */
#include "not_filed_note.h"

#include <cinttypes>
#include <cstdio>

#include "dated_by_every_kind.h"

void CNotFiledNote::Reset() {
  m_mapNotFiled.clear();
  m_nDatedPassedOver = 0;
}

void CNotFiledNote::OnFiled(const FilingReport& report, void* pContext) {
  CNotFiledNote* pNote = static_cast<CNotFiledNote*>(pContext);
  if (report.outcome == FilingOutcome::kFailed || report.outcome == FilingOutcome::kNotAttempted) {
    ++pNote->m_mapNotFiled[report.reason];
  } else if (DatedByEveryKind(report)) {
    ++pNote->m_nDatedPassedOver;
  }
}

int CNotFiledNote::Format(char* szText, size_t nSize) const {
  uint64_t nTotal = 0;
  const std::pair<const FilingReason, uint64_t>* pCommonest = nullptr;
  for (const auto& entry : m_mapNotFiled) {
    nTotal += entry.second;
    // On a tie the strict comparison keeps the earlier entry, the lower FilingReason in map order.
    if (pCommonest == nullptr || entry.second > pCommonest->second) pCommonest = &entry;
  }
  if ((nTotal == 0 && m_nDatedPassedOver == 0) || nSize == 0) return 0;
  int n = 0;
  if (nTotal > 0) {
    n = std::snprintf(szText, nSize, "%" PRIu64 " not filed: %s", nTotal, FilingReasonText(pCommonest->first));
  }
  // A first line that was cut short gives n >= nSize, leaving no room for a second.
  if (n >= 0 && m_nDatedPassedOver > 0 && static_cast<size_t>(n) < nSize) {
    const bool bOne = m_nDatedPassedOver == 1;
    int nMore = std::snprintf(szText + n, nSize - static_cast<size_t>(n), "%s%" PRIu64 " %s passed over: zorvane-file files %s",
                              n > 0 ? "\n" : "", m_nDatedPassedOver, bOne ? "JPEG" : "JPEGs", bOne ? "it" : "them");
    n = nMore < 0 ? -1 : n + nMore;
  }
  if (n < 0) return 0;
  // snprintf returns the length it wanted: 140 in a 128-byte buffer becomes 127, so the caller
  // never draws past the terminator.
  return static_cast<int>(static_cast<size_t>(n) < nSize ? n : nSize - 1);
}
