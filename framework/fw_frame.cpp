/*
 * Creates a frame window with its view, keeps the view fitted to the client area, and links the
 * window to its document. LoadFrame leads to WM_CREATE, where OnCreate reads the context and
 * CreateView makes the view; InitialUpdateFrame runs afterwards and makes that view active if none
 * is. The active view then decides the caption, where commands go first and whether closing goes
 * through a document.
 */
#include "fw_frame.h"

#include <cstdio>

#include "fw_app.h"
#include "fw_doc.h"
#include "fw_ids.h"
#include "fw_strings.h"
#include "fw_view.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

namespace {

// One window class per frame resource, carrying its icons.
bool RegisterFrameClass(UINT nIDResource, char* szClass, size_t nSize) {
  // Resource id 128 gives the class name FwFrame128, so frames with the same id share a class.
  std::snprintf(szClass, nSize, "FwFrame%u", nIDResource);
  HINSTANCE hInstance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  // Registering the same name twice would fail, so an existing class counts as success.
  if (::GetClassInfoExA(hInstance, szClass, &wc)) return true;
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = hInstance;
  wc.hIcon = ::LoadIconA(hInstance, MAKEINTRESOURCEA(nIDResource));
  wc.hIconSm = static_cast<HICON>(::LoadImageA(hInstance, MAKEINTRESOURCEA(nIDResource), IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXSMICON),
                                               ::GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  // System colours are passed as the index plus one, so that index 0 differs from a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = szClass;
  return ::RegisterClassExA(&wc) != 0;
}

}  // namespace

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
  char szClass[32];
  if (!RegisterFrameClass(nIDResource, szClass, sizeof szClass)) return FALSE;
  char szFull[512];
  fw::LoadResourceString(nIDResource, szFull, sizeof szFull);
  fw::ExtractSubString(szFull, 0, m_szTitle, sizeof m_szTitle);

  HINSTANCE hInstance = ::GetModuleHandleA(nullptr);
  HMENU hMenu = ::LoadMenuA(hInstance, MAKEINTRESOURCEA(nIDResource));
  m_hAccelTable = ::LoadAcceleratorsA(hInstance, MAKEINTRESOURCEA(nIDResource));
  if (!CreateEx(0, szClass, m_szTitle, dwDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, HandleOf(pParentWnd), hMenu, pContext)) {
    // A menu attached to the window is destroyed with it and may already be gone, hence the IsMenu
    // test.
    if (hMenu != nullptr && ::IsMenu(hMenu)) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 makes the window creation fail, and with it LoadFrame.
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CCreateContext* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
  if (!OnCreateClient(lpCreateStruct, pContext)) return -1;
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // A frame without a view class is valid and stays empty.
  if (pContext == nullptr || pContext->m_pNewViewClass == nullptr) return TRUE;
  return CreateView(pContext) != nullptr;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext) {
  CView* pView =
      static_cast<CView*>(pContext->m_pNewViewClass->CreateDerivedObject(RUNTIME_CLASS(CView)));
  if (pView == nullptr) return nullptr;
  // Linked before Create, so that the view has its document while its window is being made.
  if (pContext->m_pCurrentDoc != nullptr) pContext->m_pCurrentDoc->AddView(pView);
  // The size does not matter here, as RecalcLayout fits the view later.
  RECT rect = {0, 0, 0, 0};
  if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rect, this,
                     AFX_IDW_PANE_FIRST, pContext)) {
    delete pView;  // a failed creation leaves the object to its creator
    return nullptr;
  }
  return pView;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::RecalcLayout() {
  HWND hView = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  if (hView == nullptr) return;
  RECT rect;
  ::GetClientRect(m_hWnd, &rect);
  ::MoveWindow(hView, 0, 0, rect.right, rect.bottom, TRUE);
}

CDocument* CFrameWnd::GetActiveDocument() const {
  return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc) {
  if (m_pViewActive == nullptr) {
    CWnd* pPane = FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
    // The type is checked before the cast, because another kind of child window could carry this
    // id.
    if (pPane != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CView))) {
      m_pViewActive = static_cast<CView*>(pPane);
    }
  }
  RecalcLayout();
  if (pDoc != nullptr) {
    for (CView* pView = pDoc->GetFirstView(); pView != nullptr; pView = pView->GetNextDocView()) {
      // A document's views may sit in other frames; those are skipped here.
      if (pView->GetParentFrame() == this) pView->OnInitialUpdate();
    }
  }
  OnUpdateFrameTitle();
}

void CFrameWnd::OnUpdateFrameTitle() {
  CDocument* pDoc = GetActiveDocument();
  if (pDoc == nullptr) {
    ::SetWindowTextA(m_hWnd, m_szTitle);
    return;
  }
  char szCaption[600];
  // The longest title and name need 259 + 3 + 255 = 517 characters, which fits in 600 bytes.
  std::snprintf(szCaption, sizeof szCaption, "%s - %s", pDoc->GetTitle(), m_szTitle);
  ::SetWindowTextA(m_hWnd, szCaption);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr) {
    // A translated accelerator reaches this frame as a command message, and the nonzero result
    // tells the caller that the key is used up.
    return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg) != 0;
  }
  return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode) {
  if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode);
}

void CFrameWnd::OnClose() {
  CDocument* pDoc = GetActiveDocument();
  if (pDoc == nullptr) {
    DestroyWindow();
    return;
  }
  if (!pDoc->SaveModified()) return;
  pDoc->OnCloseDocument();  // destroys this frame: touch nothing after it
}

// The frame deletes itself once its window is gone, so it must be created with new.
void CFrameWnd::PostNcDestroy() { delete this; }
