// The note below the status line after a batch in which photos could not be
// filed: how many, and the most common cause, "12 not filed: disk full".
// Files passed over (not photos, no date) are not counted: only those that
// failed or were left unattempted.
//
// The filing worker counts while a batch runs, and starts the count afresh
// when a new batch begins; the user-interface thread reads it only while the
// drop state is DROP_IDLE, when the worker writes nothing, so no lock is
// needed beyond the state word's own ordering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "filing_observer.h"

class CNotFiledNote {
 public:
  // Worker: a new batch begins.
  void Reset();
  // Worker: the engine's observer, with a CNotFiledNote as its context.
  static void OnFiled(const FilingReport& report, void* pContext);
  // User-interface thread, while idle: the note into szText (of nSize
  // bytes) and its length, or 0 when every photo of the batch was filed.
  int Format(char* szText, size_t nSize) const;

 private:
  std::map<FilingReason, uint64_t> m_mapNotFiled;
};
