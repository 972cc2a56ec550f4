// Threads: the user-interface thread (the application object) and worker
// threads started with AfxBeginThread.
#pragma once

#include <windows.h>

#include "fw_cmdtarget.h"

class CWnd;

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  // The thread's main window: its message loop ends when it is destroyed.
  CWnd* m_pMainWnd = nullptr;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  // TRUE: the object deletes itself, closing m_hThread, when the thread
  // procedure returns. To change it safely, start the thread with
  // CREATE_SUSPENDED, set it, then ResumeThread.
  BOOL m_bAutoDelete = TRUE;

  CWnd* GetMainWnd() const { return m_pMainWnd; }
  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }

  // Starts the thread suspended; see AfxBeginThread.
  BOOL CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs);

  // The user-interface thread's life: start, message loop, end.
  virtual BOOL InitInstance();
  virtual int Run();
  virtual int ExitInstance();
  // Offers a message to the windows it is for, innermost first, before
  // it is dispatched; TRUE when one of them handled it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

 protected:
  CWinThread();
  // The exit code of the message loop: the quit message's wParam.
  int m_nExitCode = 0;

 private:
  static unsigned __stdcall ThreadEntry(void* pThis);

  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;
};

// Starts a worker thread running pfnThreadProc(pParam). Returns the thread
// object, or nullptr when the thread could not be started.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

// The thread object of the calling thread: the application on the
// user-interface thread; nullptr on threads the layer did not start.
CWinThread* AfxGetThread();

namespace fw {
// Makes pThread the calling thread's object.
void SetCurrentThread(CWinThread* pThread);
}  // namespace fw
