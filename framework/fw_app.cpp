/*
 * Runs the program from its one application object, which registers itself when constructed.
 * RunApplication fills in the thread and instance fields, settles the name, then calls
 * InitInstance and, if that succeeds, the message loop. Documents are opened through a linked list
 * of templates that the object owns, whether the request comes from the menu or the command line.
 */
#include "fw_app.h"

#include <cstdlib>

#include "fw_doctemplate.h"
#include "fw_file_dialog.h"
#include "fw_ids.h"
#include "fw_ole.h"
#include "fw_strings.h"
#include "fw_wnd.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

namespace {
CWinApp* g_pApp = nullptr;
}  // namespace

CWinApp* AfxGetApp() { return g_pApp; }

CWinApp::CWinApp(LPCSTR lpszAppName) {
  g_pApp = this;
  if (lpszAppName != nullptr) {
    fw::CopyString(m_szAppName, sizeof m_szAppName, lpszAppName);
    m_pszAppName = m_szAppName;
  }
}

CWinApp::~CWinApp() {
  // The link is read before the delete, since it lives inside the template being freed.
  while (m_pFirstTemplate != nullptr) {
    CDocTemplate* pTemplate = m_pFirstTemplate;
    m_pFirstTemplate = pTemplate->m_pNextTemplate;
    delete pTemplate;
  }
  if (g_pApp == this) g_pApp = nullptr;
  m_hThread = nullptr;  // the pseudo handle is not ours to close
}

int CWinApp::RunApplication(HINSTANCE hInstance, LPSTR lpCmdLine, int nCmdShow) {
  m_hInstance = hInstance;
  m_lpCmdLine = lpCmdLine;
  m_nCmdShow = nCmdShow;
  m_hThread = ::GetCurrentThread();  // pseudo handle: never closed
  m_nThreadID = ::GetCurrentThreadId();
  // The object is not on the heap, so the thread class must not delete it when the loop ends.
  m_bAutoDelete = FALSE;
  fw::SetCurrentThread(this);
  // Settled before InitInstance, so that SetRegistryKey, called from there, finds a name to use
  // for the profile.
  if (m_pszAppName == nullptr) {
    if (!fw::LoadResourceString(AFX_IDS_APP_TITLE, m_szAppName, sizeof m_szAppName)) {
      fw::CopyString(m_szAppName, sizeof m_szAppName, "Application");
    }
    m_pszAppName = m_szAppName;
  }

  if (!InitInstance()) {
    // The loop never runs on this path, so a window InitInstance made before failing is destroyed
    // here.
    if (m_pMainWnd != nullptr) m_pMainWnd->DestroyWindow();
    return ExitInstance();
  }
  return Run();
}

BOOL CWinApp::InitInstance() { return TRUE; }

// An override must call this one, or OleTerm is not reached.
int CWinApp::ExitInstance() {
  fw::OleTerm();
  return CWinThread::ExitInstance();
}

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  // Copied, so the caller's string need not outlive the call.
  fw::CopyString(m_szRegistryKey, sizeof m_szRegistryKey, lpszRegistryKey);
  m_pszRegistryKey = m_szRegistryKey;
  m_pszProfileName = m_pszAppName;
}

void CWinApp::LoadStdProfileSettings(UINT) {}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  // Walks the links themselves, so an empty list needs no case of its own. Templates keep the
  // order they were added in, and OpenDocumentFile uses the first.
  CDocTemplate** ppLast = &m_pFirstTemplate;
  while (*ppLast != nullptr) ppLast = &(*ppLast)->m_pNextTemplate;
  pTemplate->m_pNextTemplate = nullptr;
  *ppLast = pTemplate;
}

CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName) {
  return m_pFirstTemplate != nullptr ? m_pFirstTemplate->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::OnFileNew() { OpenDocumentFile(nullptr); }

void CWinApp::OnFileOpen() {
  char szPath[MAX_PATH];
  if (fw::PromptFileName(szPath, sizeof szPath, nullptr, false)) OpenDocumentFile(szPath);
}

void CWinApp::OnAppExit() {
  // The same closing as the frame's close box.
  if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  // Starts at 1 to pass over the program's own name. "/dde" arrives in ParseParam as "dde" with
  // bFlag TRUE.
  for (int i = 1; i < __argc; ++i) {
    const char* pszParam = __argv[i];
    BOOL bFlag = pszParam[0] == '/' || pszParam[0] == '-';
    rCmdInfo.ParseParam(bFlag ? pszParam + 1 : pszParam, bFlag, i + 1 == __argc);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // Through the command table, so an application's own handler runs.
      if (!OnCmdMsg(ID_FILE_NEW, 0)) OnFileNew();
      // The handler's result does not tell whether a document opened, so the main window stands as
      // the proof.
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileDDE:
    default:
      return TRUE;
  }
}

namespace {

int ShowMessageBox(LPCSTR lpszText, UINT nType) {
  CWinApp* pApp = AfxGetApp();
  CWinThread* pThread = AfxGetThread();
  // The owner is the calling thread's main window, while the caption comes from the application.
  CWnd* pMainWnd = pThread != nullptr ? pThread->GetMainWnd() : nullptr;
  HWND hOwner = CWnd::HandleOf(pMainWnd);
  LPCSTR lpszCaption = pApp != nullptr && pApp->m_pszAppName != nullptr ? pApp->m_pszAppName : "";
  return ::MessageBoxA(hOwner, lpszText, lpszCaption, nType);
}

}  // namespace

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) { return ShowMessageBox(lpszText, nType); }

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
  char szText[1024];
  fw::LoadResourceString(nIDPrompt, szText, sizeof szText);
  return ShowMessageBox(szText, nType);
}
