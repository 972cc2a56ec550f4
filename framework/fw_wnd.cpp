#include "fw_wnd.h"

#include "fw_frame.h"
#include "fw_thread.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

const char kObjectProperty[] = "FwWindowObject";

// The message each window procedure call on this thread is handling, for
// Default(). Calls nest (a handler may send or dispatch further messages),
// so each call keeps the outer one and puts it back.
thread_local const MSG* t_pCurrentMessage = nullptr;

// The object waiting for its window, and that window's class.
thread_local CWnd* t_pWndToAttach = nullptr;
thread_local LPCSTR t_lpszClassToAttach = nullptr;

}  // namespace

CWnd::~CWnd() {
  // An object going away with its window still up leaves the window to the
  // default procedure rather than to a dangling object.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    ::RemovePropA(m_hWnd, kObjectProperty);
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  return static_cast<CWnd*>(::GetPropA(hWnd, kObjectProperty));
}

void CWnd::Attach(HWND hWnd) {
  m_hWnd = hWnd;
  ::SetPropA(hWnd, kObjectProperty, this);
  m_pfnSuper = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StandardWindowProc)));
}

void CWnd::DetachDestroyed(HWND hWnd) {
  ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  ::RemovePropA(hWnd, kObjectProperty);
  m_hWnd = nullptr;
}

LRESULT CALLBACK CWnd::AttachHook(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode == HCBT_CREATEWND && t_pWndToAttach != nullptr) {
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    char szClass[64];
    // The system may make windows of its own meanwhile (the IME's, for one):
    // only the window of the awaited class is ours.
    if (::GetClassNameA(hWnd, szClass, sizeof szClass) > 0 &&
        ::lstrcmpiA(szClass, t_lpszClassToAttach) == 0) {
      CWnd* pWnd = t_pWndToAttach;
      t_pWndToAttach = nullptr;
      pWnd->Attach(hWnd);
    }
  }
  return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

CWnd::AttachOnCreate::AttachOnCreate(CWnd* pWnd, LPCSTR lpszClassName) {
  t_pWndToAttach = pWnd;
  t_lpszClassToAttach = lpszClassName;
  m_hHook = ::SetWindowsHookExA(WH_CBT, &CWnd::AttachHook, nullptr, ::GetCurrentThreadId());
}

CWnd::AttachOnCreate::~AttachOnCreate() {
  if (m_hHook != nullptr) ::UnhookWindowsHookEx(m_hHook);
  t_pWndToAttach = nullptr;
  t_lpszClassToAttach = nullptr;
}

LRESULT CALLBACK CWnd::StandardWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = FromHandlePermanent(hWnd);
  if (pWnd == nullptr) return ::DefWindowProcA(hWnd, message, wParam, lParam);

  MSG current = {hWnd, message, wParam, lParam, 0, {0, 0}};
  const MSG* pOuter = t_pCurrentMessage;
  t_pCurrentMessage = &current;
  // A handler may destroy the window and delete pWnd: nothing below
  // touches the object again except for WM_NCDESTROY, its last message.
  LRESULT lResult = pWnd->WindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    bool bOwned = pWnd->m_bCreationReturned;
    pWnd->DetachDestroyed(hWnd);
    CWinThread* pThread = AfxGetThread();
    if (pThread != nullptr && pThread->m_pMainWnd == pWnd) {
      // The main window is gone: the thread's message loop is to end.
      pThread->m_pMainWnd = nullptr;
      ::PostQuitMessage(0);
    }
    if (bOwned) pWnd->PostNcDestroy();
  }
  t_pCurrentMessage = pOuter;
  return lResult;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) return 0;
  } else if (const fw::MessageMapEntry* entry = FindMessageEntry(message, 0)) {
    return entry->pfnAdapter(this, wParam, lParam);
  }
  return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
  return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper == nullptr) return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
  return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG* pMsg = t_pCurrentMessage;
  if (pMsg == nullptr || pMsg->hwnd != m_hWnd) return 0;
  return DefWindowProc(pMsg->message, pMsg->wParam, pMsg->lParam);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, HandleOf(pParentWnd),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
  CREATESTRUCTA cs = {};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = dwStyle;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = ::GetModuleHandleA(nullptr);
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) return FALSE;

  HWND hWnd;
  {
    AttachOnCreate attach(this, cs.lpszClass);
    hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx,
                             cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  }
  if (hWnd == nullptr) return FALSE;
  CreationReturned();
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

CFrameWnd* CWnd::GetParentFrame() const {
  for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
    CWnd* pWnd = FromHandlePermanent(h);
    if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
      return static_cast<CFrameWnd*>(pWnd);
    }
    if ((::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return nullptr;
}

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
