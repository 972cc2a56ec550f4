/*
 * Keeps a document's title, path and linked list of views in step with the frames that show them.
 * AddView and RemoveView maintain the list, and a title change walks it to refresh the frames'
 * captions. A save goes from the command, through a prompt if there is no path, to OnSaveDocument,
 * and only success stores the path. Closing destroys the windows first and the document last.
 */
#include "fw_doc.h"

#include <shlwapi.h>

#include <cstdio>

#include "fw_app.h"
#include "fw_doctemplate.h"
#include "fw_file_dialog.h"
#include "fw_frame.h"
#include "fw_ids.h"
#include "fw_strings.h"
#include "fw_view.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
END_MESSAGE_MAP()

namespace {

// A message box with layer text nID formatted with one path.
void ReportFileError(UINT nID, const char* lpszPathName) {
  char szFormat[256];
  char szText[MAX_PATH + 256];
  fw::LoadResourceString(nID, szFormat, sizeof szFormat);
  std::snprintf(szText, sizeof szText, szFormat, lpszPathName);
  AfxMessageBox(szText, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

CDocument::CDocument() = default;

CDocument::~CDocument() {
  // Views outliving their document must not reach back into it.
  for (CView* pView = m_pFirstView; pView != nullptr; pView = pView->m_pNextDocView) {
    pView->m_pDocument = nullptr;
  }
  // The template drops its pointer here, so that it does not hold a deleted document.
  if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::AddView(CView* pView) {
  pView->m_pDocument = this;
  pView->m_pNextDocView = nullptr;
  // Pointing at the link rather than at the view lets an empty list and a long one take the same
  // path; the new view goes last.
  CView** ppLast = &m_pFirstView;
  while (*ppLast != nullptr) ppLast = &(*ppLast)->m_pNextDocView;
  *ppLast = pView;
}

void CDocument::RemoveView(CView* pView) {
  for (CView** pp = &m_pFirstView; *pp != nullptr; pp = &(*pp)->m_pNextDocView) {
    if (*pp == pView) {
      *pp = pView->m_pNextDocView;
      pView->m_pNextDocView = nullptr;
      pView->m_pDocument = nullptr;
      return;
    }
  }
}

void CDocument::SetTitle(const char* lpszTitle) {
  fw::CopyString(m_szTitle, sizeof m_szTitle, lpszTitle);
  UpdateFrameCounts();
}

void CDocument::SetPathName(const char* lpszPathName) {
  fw::CopyString(m_szPathName, sizeof m_szPathName, lpszPathName);
  // The title comes from the stored path: C:\a\b.txt gives b.txt. SetTitle also refreshes the
  // captions.
  SetTitle(::PathFindFileNameA(m_szPathName));
}

void CDocument::UpdateFrameCounts() {
  for (CView* pView = m_pFirstView; pView != nullptr; pView = pView->m_pNextDocView) {
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame != nullptr) pFrame->OnUpdateFrameTitle();
  }
}

BOOL CDocument::OnNewDocument() {
  // An empty path marks the document as having no file, which makes the next save ask for a name.
  m_szPathName[0] = '\0';
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* lpszPathName) {
  // Opened only to prove that the file exists and can be read; the sharing flags accept others
  // that have it open for reading or writing.
  HANDLE hFile = ::CreateFileA(lpszPathName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) {
    ReportFileError(FW_IDS_OPEN_FAILED, lpszPathName);
    return FALSE;
  }
  ::CloseHandle(hFile);  // the document loads nothing from it
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* lpszPathName) {
  HANDLE hFile = ::CreateFileA(lpszPathName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) {
    ReportFileError(FW_IDS_SAVE_FAILED, lpszPathName);
    return FALSE;
  }
  ::CloseHandle(hFile);  // the document stores nothing: the file is empty
  return TRUE;
}

void CDocument::OnFileSave() {
  char szPath[MAX_PATH];
  if (m_szPathName[0] != '\0') {
    // Working from a local copy keeps SetPathName from copying m_szPathName onto itself.
    fw::CopyString(szPath, sizeof szPath, m_szPathName);
  } else if (!fw::PromptFileName(szPath, sizeof szPath, m_szTitle, true)) {
    return;
  }
  if (OnSaveDocument(szPath)) SetPathName(szPath);
}

void CDocument::OnCloseDocument() {
  // Destroying a frame destroys its views, which leave this list.
  while (m_pFirstView != nullptr) {
    CView* pView = m_pFirstView;
    CFrameWnd* pFrame = pView->GetParentFrame();
    HWND hDoomed = pFrame != nullptr ? pFrame->m_hWnd : pView->m_hWnd;
    if (hDoomed != nullptr) ::DestroyWindow(hDoomed);
    // Only addresses are compared, as the view may be deleted by now. The removal makes each pass
    // shorten the list, so the loop ends.
    if (m_pFirstView == pView) RemoveView(pView);  // no window took it along
  }
  delete this;
}
