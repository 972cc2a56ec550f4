#include "filing_worker.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "drop.h"
#include "drop_state.h"
#include "os.h"
#include "walker.h"
#include "zorvane_view.h"

CRITICAL_SECTION g_csDropState;
CWinThread* g_pFilingThread = nullptr;

namespace {

// Walks every name of one drop, index 0 first. False when the worker is to
// end.
//
// Names are read in UTF-16: DragQueryFileA would hand over a name that the
// code page lacks best-fit ("Café" as "Cafe", another folder) or with '?'
// in it. A name is walked in the code page only where it is exact, or by
// its short form; with neither it fails, and the note counts it. A name of
// any length is read whole: one cut short would be walked as another path
// (the engine fails one too long as path-too-long).
bool FileDrop(HDROP hDrop) {
  UINT nCount = ::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
  std::vector<wchar_t> wideName;
  std::string name;
  for (UINT i = 0; i < nCount; ++i) {
    UINT nLength = ::DragQueryFileW(hDrop, i, nullptr, 0);
    wideName.assign(nLength + 1, L'\0');
    if (::DragQueryFileW(hDrop, i, wideName.data(), nLength + 1) == nLength) {
      if (os::ExactPathText(wideName.data(), &name)) {
        ProcessPath(&name[0]);
      } else {
        ProcessUnreachablePath(name.c_str());
      }
    }
    if (g_nDropState == DROP_STOPPING) return false;
  }
  return true;
}

}  // namespace

void StartFilingThread(LPVOID pView) {
  g_pFilingThread = AfxBeginThread(&FilingThreadProc, pView, THREAD_PRIORITY_IDLE, 0, 0, nullptr);
  // Kept until StopFilingThread's wait has returned. The thread only ends
  // after DROP_STOPPING, which only this thread sets, so this store comes
  // before the thread can look at it.
  if (g_pFilingThread != nullptr) g_pFilingThread->m_bAutoDelete = FALSE;
}

UINT FilingThreadProc(LPVOID pParam) {
  CZorvaneView* pView = static_cast<CZorvaneView*>(pParam);
  CDropQueue& drops = pView->m_dropQueue;
  // Every outcome of the engine, on this thread, counted for the note.
  DropSettings settings;
  settings.observer = &CNotFiledNote::OnFiled;
  settings.observerContext = &pView->m_notFiledNote;
  // The walk and the filing stop on the window's own state word.
  settings.stop = &DropStopping;
  bool bInBatch = false;
  for (;;) {
    int32_t nState = g_nDropState;
    if (nState == DROP_STOPPING) break;
    if (nState != DROP_PENDING) {
      ::Sleep(10);
      continue;
    }
    // The end of the last batch: no drop left, the state goes to DROP_IDLE.
    HDROP hDrop = drops.TakeNext();
    if (hDrop == nullptr) {
      bInBatch = false;
      continue;
    }
    // A batch runs from a drop onto an idle window until no drop is left;
    // the user-interface thread reads the note only once it is over.
    if (!bInBatch) {
      pView->m_notFiledNote.Reset();
      bInBatch = true;
    }
    // Every copy of the drop is on disk when the drop is done, even when
    // the walk was stopped part-way.
    bool bGoOn;
    {
      ScopedDrop drop(settings);
      bGoOn = FileDrop(hDrop);
    }
    ::DragFinish(hDrop);
    if (!bGoOn) break;
  }
  return 0;
}

void StopFilingThread() {
  {
    CDropStateLock lock;
    g_nDropState = DROP_STOPPING;
  }

  if (g_pFilingThread == nullptr) return;
  ::PostThreadMessageA(g_pFilingThread->m_nThreadID, WM_QUIT, 0, 0);
  ::WaitForSingleObject(g_pFilingThread->m_hThread, INFINITE);
  delete g_pFilingThread;
  g_pFilingThread = nullptr;
}
