// The fonts that Wine needs to draw the window's own frame: it draws the
// caption buttons (minimize, maximize, restore, close) as letters of the
// Marlett symbol font, and shows those letters, "0 2 r", when the font is
// missing from the prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

int CALLBACK CountFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 1;
}

TEST(PrefixFonts, MarlettIsInstalledAndChosenByName) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  LOGFONTA wanted = {};
  wanted.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(wanted.lfFaceName, "Marlett");
  int faces = 0;
  EnumFontFamiliesExA(dc, &wanted, CountFace, reinterpret_cast<LPARAM>(&faces), 0);
  EXPECT_GT(faces, 0) << "no Marlett font in the prefix";

  // Asked for by name, the font itself is taken, not a stand-in.
  wanted.lfCharSet = SYMBOL_CHARSET;
  wanted.lfHeight = -13;
  HFONT font = CreateFontIndirectA(&wanted);
  ASSERT_NE(font, nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc, sizeof face, face);
  EXPECT_STREQ(face, "Marlett");
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

}  // namespace
