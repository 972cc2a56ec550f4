#include "idle_loop.h"

#include "draw.h"
#include "drop_state.h"
#include "filing_worker.h"
#include "zorvane_view.h"

namespace {

void CloseMainWindow() {
  CWinThread* pThread = AfxGetThread();
  CWnd* pMainWnd = pThread != nullptr ? pThread->GetMainWnd() : nullptr;
  if (pMainWnd != nullptr) ::PostMessageA(pMainWnd->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

}  // namespace

void RunIdleLoop(CZorvaneView* pView) {
  MSG msg;
  for (;;) {
    // The quit message comes in the dispatch that destroys the view, so
    // this test keeps every later draw away from a view that is gone.
    if (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT) break;

    if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Taken after all (it came between the two looks): put it back for
        // the framework's loop.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        StopFilingThread();
        CloseMainWindow();
      }
      continue;
    }

    // Two separate reads: a batch ending between them gets both texts,
    // the idle one last.
    if (g_nDropState == DROP_PENDING) {
      pView->m_draw.DrawStatusText(STATUS_PENDING_TEXT, STATUS_PENDING_LENGTH);
      pView->m_draw.EraseNoteText();
    }
    if (g_nDropState == DROP_IDLE) {
      pView->m_draw.DrawStatusText(STATUS_IDLE_TEXT, STATUS_IDLE_LENGTH);
      // Below it, after a batch that left photos unfiled, how many and why,
      // and how many JPEGs zorvane-file would file that the window did not.
      char szNote[128];
      int nNote = pView->m_notFiledNote.Format(szNote, sizeof szNote);
      if (nNote > 0) {
        pView->m_draw.DrawNoteText(szNote, nNote);
      } else {
        pView->m_draw.EraseNoteText();
      }
    }
    ::Sleep(10);
  }
  StopFilingThread();
}
