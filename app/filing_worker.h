// The filing worker: a background thread at idle priority that takes the
// view's drops one at a time and hands every dropped name to the walker.
#pragma once

#include "framework.h"

// The lock of g_nDropState (and of the view's drop queue).
extern CRITICAL_SECTION g_csDropState;

// Holds g_csDropState for one test and store, never longer.
class CDropStateLock {
 public:
  CDropStateLock() { ::EnterCriticalSection(&g_csDropState); }
  ~CDropStateLock() { ::LeaveCriticalSection(&g_csDropState); }
  CDropStateLock(const CDropStateLock&) = delete;
  CDropStateLock& operator=(const CDropStateLock&) = delete;
};

// The worker as AfxBeginThread returned it; nullptr when none was started
// or once StopFilingThread has waited for it.
extern CWinThread* g_pFilingThread;

// Starts the worker for the view's drops (pView: a CZorvaneView). Nothing
// is reported when it can't be started.
void StartFilingThread(LPVOID pView);

// The worker's thread procedure; pParam is the view. Always 0.
UINT FilingThreadProc(LPVOID pParam);

// Sets DROP_STOPPING and waits until the worker has ended. A second call
// finds no worker and only sets the state again.
void StopFilingThread();
