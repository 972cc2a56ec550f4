/*
 * Creates a GDI font from a size in tenths of a point, and releases the old handle when it is
 * replaced.
 */
#include "fw_font.h"

#include <cstdlib>

#include "fw_strings.h"

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, HDC hDC) {
  HDC hDCScreen = hDC != nullptr ? nullptr : ::GetDC(nullptr);
  HDC hDCUsed = hDC != nullptr ? hDC : hDCScreen;
  // Tenths of a point to device pixels, then to the DC's logical units.
  POINT pts[2] = {{0, 0}, {0, ::MulDiv(::GetDeviceCaps(hDCUsed, LOGPIXELSY), nPointSize, 720)}};
  ::DPtoLP(hDCUsed, pts, 2);
  if (hDCScreen != nullptr) ::ReleaseDC(nullptr, hDCScreen);

  LOGFONTA lf = {};
  // Subtracting the two points cancels the DC's origin offset. A negative height means character
  // height, not cell height: size 100 at 96 dpi gives 13 pixels, so -13 where units are pixels.
  lf.lfHeight = -std::abs(pts[1].y - pts[0].y);
  lf.lfCharSet = DEFAULT_CHARSET;
  fw::CopyString(lf.lfFaceName, sizeof lf.lfFaceName, lpszFaceName);
  DeleteObject();
  m_hObject = ::CreateFontIndirectA(&lf);
  return m_hObject != nullptr;
}

BOOL CFont::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  BOOL bDeleted = ::DeleteObject(m_hObject);
  // Cleared even if the deletion fails, so a second call returns FALSE.
  m_hObject = nullptr;
  return bDeleted;
}
