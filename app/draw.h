// The status line, drawn straight onto the view's whole window (its border
// included) with the device context kept for the run.
#pragma once

#include "framework.h"

class CDraw {
 public:
  CDraw() = default;
  virtual ~CDraw() = default;

  // Draws nCount characters of lpszText in red at (40, 40), opaquely over
  // whatever is there; the first draw of the run creates and selects the
  // status font. Nothing is drawn without a device context.
  void DrawStatusText(LPCSTR lpszText, int nCount);

  // Draws a note on the lines below the status line, in the same way, one
  // line for each part of lpszText between '\n's; only after a status text,
  // whose draw makes the font.
  void DrawNoteText(LPCSTR lpszText, int nCount);
  // Gives the note's place back to the window's own background, when a
  // note is drawn there.
  void EraseNoteText();

  // The view window's device context: taken when the window is created,
  // given back when it is destroyed.
  HDC m_hDC = nullptr;

 private:
  // Where the note that is drawn now lies: 0 wide when there is none.
  RECT m_rcNote = {0, 0, 0, 0};
};

// The status font, 10.0 point Arial; made at the first draw.
extern CFont g_fontStatus;
// TRUE until the first draw has made the status font.
extern BOOL g_bFirstDraw;

// The texts, with the number of characters drawn.
extern const char STATUS_IDLE_TEXT[];      // "Drop Jpeg Files Here."
extern const char STATUS_PENDING_TEXT[];   // "Now processing." and nine blanks
constexpr int STATUS_IDLE_LENGTH = 21;
constexpr int STATUS_PENDING_LENGTH = 24;
