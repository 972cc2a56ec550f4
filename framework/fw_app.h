// The application: one static object per program, its start-up and the
// user-interface thread's message loop.
#pragma once

#include "fw_cmdline.h"
#include "fw_thread.h"

class CDocTemplate;
class CDocument;

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // nullptr: the name is string AFX_IDS_APP_TITLE, read at start-up.
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszRegistryKey = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // The profile lives under HKCU\Software\<key>\<application name>.
  void SetRegistryKey(LPCSTR lpszRegistryKey);
  // The standard profile settings: the layer keeps no recent-file list,
  // so there is nothing to load for any nMaxMRU.
  void LoadStdProfileSettings(UINT nMaxMRU = 4);

  // The application owns the template from here on.
  void AddDocTemplate(CDocTemplate* pTemplate);
  CDocument* OpenDocumentFile(const char* lpszFileName);

  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  // FileNew and FileOpen make the document, frame and view; FALSE when
  // that fails. FileDDE makes no window and succeeds.
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  // Standard command handlers for the application's own table.
  void OnFileNew();
  void OnFileOpen();
  void OnAppExit();

  // The start-up the entry point runs: InitInstance, then the message
  // loop; the program's exit code.
  int RunApplication(HINSTANCE hInstance, LPSTR lpCmdLine, int nCmdShow);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  char m_szAppName[256] = "";
  char m_szRegistryKey[256] = "";
  CDocTemplate* m_pFirstTemplate = nullptr;
};

CWinApp* AfxGetApp();

// A message box captioned with the application's name, owned by the main
// window when there is one.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
