#include "draw.h"

CFont g_fontStatus;
BOOL g_bFirstDraw = TRUE;

const char STATUS_IDLE_TEXT[] = "Drop Jpeg Files Here.";
// The blanks paint over the longer idle text's tail.
const char STATUS_PENDING_TEXT[] = "Now processing.         ";
static_assert(sizeof STATUS_IDLE_TEXT == STATUS_IDLE_LENGTH + 1, "idle text length");
static_assert(sizeof STATUS_PENDING_TEXT == STATUS_PENDING_LENGTH + 1, "pending text length");

namespace {
constexpr COLORREF STATUS_COLOR = 0xFF;  // red
constexpr int STATUS_X = 40;
constexpr int STATUS_Y = 40;
}  // namespace

void CDraw::DrawStatusText(LPCSTR lpszText, int nCount) {
  if (m_hDC == nullptr) return;
  if (g_bFirstDraw) {
    // Tried once: without the font the context's default one draws.
    g_bFirstDraw = FALSE;
    if (g_fontStatus.CreatePointFont(100, "Arial", nullptr)) {
      ::SelectObject(m_hDC, g_fontStatus.GetSafeHandle());
    }
  }
  ::SetTextColor(m_hDC, STATUS_COLOR);
  ::TextOutA(m_hDC, STATUS_X, STATUS_Y, lpszText, nCount);
}

void CDraw::DrawNoteText(LPCSTR lpszText, int nCount) {
  if (m_hDC == nullptr) return;
  TEXTMETRICA tm;
  if (!::GetTextMetricsA(m_hDC, &tm)) return;
  const int nLineHeight = tm.tmHeight + tm.tmExternalLeading;
  const int nTop = STATUS_Y + nLineHeight;
  // Each line's extent first: the note's place is known before a pixel is
  // drawn.
  RECT rcNote = {STATUS_X, nTop, STATUS_X, nTop};
  for (int nStart = 0, nLine = 0; nStart < nCount; ++nLine) {
    int nEnd = nStart;
    while (nEnd < nCount && lpszText[nEnd] != '\n') ++nEnd;
    SIZE size;
    if (!::GetTextExtentPoint32A(m_hDC, lpszText + nStart, nEnd - nStart, &size)) return;
    if (STATUS_X + size.cx > rcNote.right) rcNote.right = STATUS_X + size.cx;
    rcNote.bottom = nTop + nLine * nLineHeight + size.cy;
    nStart = nEnd + 1;
  }
  // A note narrower or of fewer lines than the last would leave that one's
  // tail behind.
  if (rcNote.right < m_rcNote.right || rcNote.bottom < m_rcNote.bottom) EraseNoteText();
  ::SetTextColor(m_hDC, STATUS_COLOR);
  for (int nStart = 0, nLine = 0; nStart < nCount; ++nLine) {
    int nEnd = nStart;
    while (nEnd < nCount && lpszText[nEnd] != '\n') ++nEnd;
    ::TextOutA(m_hDC, STATUS_X, nTop + nLine * nLineHeight, lpszText + nStart, nEnd - nStart);
    nStart = nEnd + 1;
  }
  m_rcNote = rcNote;
}

void CDraw::EraseNoteText() {
  if (m_hDC == nullptr || m_rcNote.right == m_rcNote.left) return;
  // The device context is the whole window's; erasing goes by the client
  // area, which the window's border moves.
  HWND hWnd = ::WindowFromDC(m_hDC);
  RECT rcWindow;
  POINT ptClient = {0, 0};
  if (hWnd != nullptr && ::GetWindowRect(hWnd, &rcWindow) && ::ClientToScreen(hWnd, &ptClient)) {
    RECT rc = m_rcNote;
    ::OffsetRect(&rc, rcWindow.left - ptClient.x, rcWindow.top - ptClient.y);
    ::RedrawWindow(hWnd, &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
  }
  m_rcNote = {0, 0, 0, 0};
}
