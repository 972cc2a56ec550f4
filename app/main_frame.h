// The main frame: the overlapped window of resource 128, with no tool bar
// and no status bar.
#pragma once

#include "framework.h"

class CMainFrame : public CFrameWnd {
 protected:
  CMainFrame();
  DECLARE_DYNCREATE(CMainFrame)

 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  DECLARE_MESSAGE_MAP()
};
