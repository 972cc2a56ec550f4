/*
 * Runs a template's modal dialog and routes the OK and Cancel commands to virtual handlers.
 */
#include "fw_dialog.h"

#include "fw_thread.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOKCommand)
ON_COMMAND(IDCANCEL, &CDialog::OnCancelCommand)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CDialog::DoModal() {
  CWnd* pOwner = m_pParentWnd;
  if (pOwner == nullptr) {
    // The main window is looked up at run time, so a dialog object built before it exists can
    // still be owned by it.
    CWinThread* pThread = AfxGetThread();
    pOwner = pThread != nullptr ? pThread->GetMainWnd() : nullptr;
  }
  return RunDialogFromTemplate(m_nIDTemplate, HandleOf(pOwner));
}
