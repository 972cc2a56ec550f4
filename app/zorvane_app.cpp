/*
 * Starts the MFC application: common controls, OLE and stored settings first, then the template
 * that ties document, frame and view together, through which the command line opens the first
 * window. A FALSE from InitInstance ends the program without running the message loop.
 */
#include "zorvane_app.h"

#include <commctrl.h>

#include "about_dlg.h"
#include "main_frame.h"
#include "resource.h"
#include "zorvane_doc.h"
#include "zorvane_view.h"

BEGIN_MESSAGE_MAP(CZorvaneApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &CZorvaneApp::OnAppAbout)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

CZorvaneApp theApp;

CZorvaneApp::CZorvaneApp() = default;

BOOL CZorvaneApp::InitInstance() {
  INITCOMMONCONTROLSEX controls;
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);

  CWinApp::InitInstance();

  if (!AfxOleInit()) {
    AfxMessageBox(IDP_OLE_INIT_FAILED, MB_OK, static_cast<UINT>(-1));
    return FALSE;
  }
  AfxEnableControlContainer();

  // Must precede LoadStdProfileSettings, which reads from the place this key selects.
  SetRegistryKey("アプリケーション ウィザードで生成されたローカル アプリケーション");
  LoadStdProfileSettings(0);

  CSingleDocTemplate* pDocTemplate = new (std::nothrow)
      CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CZorvaneDoc), RUNTIME_CLASS(CMainFrame),
                         RUNTIME_CLASS(CZorvaneView));
  if (pDocTemplate == nullptr) return FALSE;
  // From here the application owns the template and deletes it.
  AddDocTemplate(pDocTemplate);

  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  // With no arguments this runs the File New command, which creates the window through the
  // template.
  if (!ProcessShellCommand(cmdInfo)) return FALSE;

  // The DDE switch makes no window: nothing to show, and nothing for the
  // message loop to wait for, so the program ends here.
  if (m_pMainWnd == nullptr) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

void CZorvaneApp::OnAppAbout() {
  CAboutDlg aboutDlg;
  aboutDlg.DoModal();
}
