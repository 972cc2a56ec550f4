// Modal dialogs on a dialog template of the program.
#pragma once

#include "fw_wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  // pParentWnd nullptr: owned by the main window, which is disabled while
  // the dialog runs.
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Runs the dialog's own loop until EndDialog: its code (IDOK, IDCANCEL),
  // or -1 when the dialog cannot be made.
  INT_PTR DoModal();
  void EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

 protected:
  // The OK button (Enter) and IDCANCEL (Esc, the close box).
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  DECLARE_MESSAGE_MAP()

 private:
  void OnOKCommand() { OnOK(); }
  void OnCancelCommand() { OnCancel(); }

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
};
