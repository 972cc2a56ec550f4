// The form view on dialog 101: the window that takes drops and shows the
// status line.
#pragma once

#include "draw.h"
#include "drop_queue.h"
#include "framework.h"
#include "not_filed_note.h"
#include "resource.h"

class CZorvaneView : public CFormView {
 protected:
  CZorvaneView();
  DECLARE_DYNCREATE(CZorvaneView)

 public:
  enum { IDD = IDD_ZORVANE_FORM };

  ~CZorvaneView() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;

  // The drop slot: drops waiting for the filing worker, oldest first.
  CDropQueue m_dropQueue;
  // The status line's drawing, with the window's device context.
  CDraw m_draw;
  // What the last batch left unfiled, for the note below the status line.
  CNotFiledNote m_notFiledNote;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnTimer(UINT_PTR nIDEvent);
  void OnDropFiles(HDROP hDropInfo);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()
};
