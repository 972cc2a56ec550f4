// A GDI font owned by an object: deleted with it.
#pragma once

#include <windows.h>

class CFont {
 public:
  CFont() = default;
  ~CFont() { DeleteObject(); }
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  // A font of nPointSize tenths of a point. Without hDC the size is
  // converted for the screen.
  BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, HDC hDC = nullptr);
  BOOL DeleteObject();

  HFONT GetSafeHandle() const { return m_hObject; }
  operator HFONT() const { return m_hObject; }

 private:
  HFONT m_hObject = nullptr;
};
