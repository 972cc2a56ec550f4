/*
 * Ties a view's lifetime to its window and links it to a document and a frame. On destruction,
 * OnDestroy first clears the frame's active view, then PostNcDestroy deletes the object, whose
 * destructor leaves the document. Form views take another way in: their window comes from a dialog
 * template, and Create applies the requested placement and styles afterwards.
 */
#include "fw_view.h"

#include "fw_doc.h"
#include "fw_frame.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFormView, CView)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
  if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // A view's border is the sunken client edge.
  if (cs.style & WS_BORDER) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~static_cast<LONG>(WS_BORDER);
  }
  return CWnd::PreCreateWindow(cs);
}

void CView::OnInitialUpdate() { Invalidate(); }

BOOL CView::OnCmdMsg(UINT nID, int nCode) {
  if (CWnd::OnCmdMsg(nID, nCode)) return TRUE;
  return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode);
}

void CView::OnDestroy() {
  CFrameWnd* pFrame = GetParentFrame();
  // The frame must drop its pointer here, as the object is deleted soon after, at PostNcDestroy.
  if (pFrame != nullptr && pFrame->GetActiveView() == this) pFrame->SetActiveView(nullptr);
  CWnd::OnDestroy();
}

// Requires a view allocated with new; no one may use or delete it once its window is destroyed.
void CView::PostNcDestroy() { delete this; }

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext*) {
  // The template decides the window's own style; the caller's style adds
  // visibility and the border.
  CREATESTRUCTA cs = {};
  cs.style = dwStyle | WS_CHILD;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.hwndParent = HandleOf(pParentWnd);
  cs.hMenu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID));
  cs.hInstance = ::GetModuleHandleA(nullptr);
  if (!PreCreateWindow(cs)) return FALSE;

  HWND hWnd = CreateDialogFromTemplate(m_nIDTemplate, cs.hwndParent);
  if (hWnd == nullptr) return FALSE;
  // Until this call a failed creation leaves the object to the caller; afterwards the window's
  // destruction deletes it.
  CreationReturned();

  ::SetWindowLongPtrA(hWnd, GWLP_ID, static_cast<LONG_PTR>(nID));
  // PreCreateWindow may have turned WS_BORDER into WS_EX_CLIENTEDGE; the bits are added to those
  // the template set.
  if (cs.dwExStyle != 0) {
    LONG_PTR exStyle = ::GetWindowLongPtrA(hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrA(hWnd, GWL_EXSTYLE, exStyle | static_cast<LONG_PTR>(cs.dwExStyle));
  }
  ::SetWindowPos(hWnd, nullptr, cs.x, cs.y, cs.cx, cs.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (cs.style & WS_VISIBLE) ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
  return TRUE;
}
