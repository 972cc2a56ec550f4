/*
 * Runs worker procedures and the user-interface message loop behind one kind of thread object.
 * AfxBeginThread makes a suspended thread, sets its priority and resumes it; ThreadEntry then
 * records the object in a thread-local slot, calls the procedure and may delete the object. Run
 * fetches messages, offers them to PreTranslateMessage and dispatches the rest until WM_QUIT,
 * whose wParam is kept as the exit code.
 */
#include "fw_thread.h"

#include <process.h>

#include "fw_wnd.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {
thread_local CWinThread* t_pCurrentThread = nullptr;
}  // namespace

void fw::SetCurrentThread(CWinThread* pThread) { t_pCurrentThread = pThread; }

CWinThread* AfxGetThread() { return t_pCurrentThread; }

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
  if (m_hThread != nullptr) ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize,
                              LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  unsigned nThreadID = 0;
  // Forcing CREATE_SUSPENDED also lets m_hThread and m_nThreadID be stored before ThreadEntry can
  // run and perhaps delete the object.
  uintptr_t h = ::_beginthreadex(lpSecurityAttrs, nStackSize, &ThreadEntry, this,
                                 dwCreateFlags | CREATE_SUSPENDED, &nThreadID);
  if (h == 0) return FALSE;
  m_hThread = reinterpret_cast<HANDLE>(h);
  m_nThreadID = nThreadID;
  return TRUE;
}

unsigned __stdcall CWinThread::ThreadEntry(void* pThis) {
  CWinThread* pThread = static_cast<CWinThread*>(pThis);
  fw::SetCurrentThread(pThread);
  UINT nExitCode = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
  fw::SetCurrentThread(nullptr);
  // The flag is read only after the procedure returns. Deleting closes the thread's handle, which
  // does not end the thread, and the exit code is already in a local.
  if (pThread->m_bAutoDelete) delete pThread;
  return nExitCode;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority,
                           UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  CWinThread* pThread = new (std::nothrow) CWinThread(pfnThreadProc, pParam);
  if (pThread == nullptr) return nullptr;
  // Suspended until the priority is set, so the procedure never runs at
  // the wrong one.
  if (!pThread->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
    delete pThread;
    return nullptr;
  }
  pThread->SetThreadPriority(nPriority);
  // Resuming comes last because a short procedure may finish and delete the object at once.
  if ((dwCreateFlags & CREATE_SUSPENDED) == 0) pThread->ResumeThread();
  return pThread;
}

BOOL CWinThread::InitInstance() { return TRUE; }

int CWinThread::ExitInstance() { return m_nExitCode; }

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  // Each window of the layer on the way from the target to its top-level
  // window gets a look; the frame translates its accelerators here.
  for (HWND h = pMsg->hwnd; h != nullptr; h = ::GetParent(h)) {
    CWnd* pWnd = CWnd::FromHandlePermanent(h);
    if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    // GetParent returns the owner of an owned popup, so without this stop a dialog's messages
    // would also reach its owner's windows.
    if ((::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return FALSE;
}

int CWinThread::Run() {
  MSG msg;
  for (;;) {
    BOOL bResult = ::GetMessageA(&msg, nullptr, 0, 0);
    if (bResult == 0) break;  // WM_QUIT
    if (bResult == -1) continue;
    if (!PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  m_nExitCode = static_cast<int>(msg.wParam);
  return ExitInstance();
}
