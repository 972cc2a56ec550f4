#include "zorvane_view.h"

#include "app_path.h"
#include "drop_state.h"
#include "filing_worker.h"
#include "idle_loop.h"

IMPLEMENT_DYNCREATE(CZorvaneView, CFormView)

BEGIN_MESSAGE_MAP(CZorvaneView, CFormView)
ON_WM_DROPFILES()
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr UINT_PTR START_TIMER_ID = 0;
constexpr UINT START_TIMER_MS = 100;
}  // namespace

CZorvaneView::CZorvaneView() : CFormView(CZorvaneView::IDD) {
  EnsureFolder("photo");
  ::InitializeCriticalSection(&g_csDropState);
  g_nDropState = DROP_IDLE;
  StartFilingThread(this);
}

CZorvaneView::~CZorvaneView() = default;

BOOL CZorvaneView::PreCreateWindow(CREATESTRUCT& cs) { return CFormView::PreCreateWindow(cs); }

void CZorvaneView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  DragAcceptFiles(TRUE);
}

int CZorvaneView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFormView::OnCreate(lpCreateStruct) == -1) return -1;
  m_draw.m_hDC = ::GetWindowDC(m_hWnd);
  // Without the timer the idle loop, and with it Esc and the status line,
  // would never start: a tick of our own stands in for it.
  if (SetTimer(START_TIMER_ID, START_TIMER_MS, nullptr) == 0) PostMessage(WM_TIMER, START_TIMER_ID);
  return 0;
}

void CZorvaneView::OnTimer(UINT_PTR nIDEvent) {
  KillTimer(nIDEvent);
  CWnd* pMainWnd = AfxGetThread()->GetMainWnd();
  if (pMainWnd != nullptr) pMainWnd->MoveWindow(0, 0, 400, 400, TRUE);
  // Returns when the program ends, the view long gone.
  RunIdleLoop(this);
}

void CZorvaneView::OnDropFiles(HDROP hDropInfo) {
  m_dropQueue.Append(hDropInfo);
  Default();
}

void CZorvaneView::OnDestroy() {
  // However the window is closed, the worker ends before the drop queue
  // goes, and nothing draws with the device context after this.
  StopFilingThread();
  m_dropQueue.ReleaseAll();
  if (m_draw.m_hDC != nullptr) {
    ::ReleaseDC(m_hWnd, m_draw.m_hDC);
    m_draw.m_hDC = nullptr;
  }
  CFormView::OnDestroy();
}
