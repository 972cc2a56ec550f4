// The note below the status line after a batch in which photos could not be
// filed: how many, and the most common cause, "12 not filed: disk full".
// Files passed over (not photos, no date) are not counted there: only those
// that failed or were left unattempted. On a line of its own, the JPEGs the
// window's rules passed over that zorvane-file dates and files (their EXIF
// record behind another segment, a JPEG name of another spelling): "19
// JPEGs passed over: zorvane-file files them".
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
  // bytes), its lines parted by '\n', and its length; 0 when every photo
  // of the batch was filed and none was passed over for the window's rules
  // alone.
  int Format(char* szText, size_t nSize) const;

 private:
  std::map<FilingReason, uint64_t> m_mapNotFiled;
  uint64_t m_nDatedPassedOver = 0;
};
