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
