/*
 * Builds a document, its frame and its view from run-time class records, and loads or resets the
 * document through one entry point. OpenDocumentFile makes the document first, then the frame,
 * whose window creation makes the view from the context passed along. Document and template point
 * at each other: the document's destructor calls RemoveDocument, which clears the template's
 * pointer.
 */
#include "fw_doctemplate.h"

#include "fw_doc.h"
#include "fw_frame.h"
#include "fw_ids.h"
#include "fw_strings.h"
#include "fw_thread.h"
#include "fw_view.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource),
      m_pDocClass(pDocClass),
      m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {
  fw::LoadResourceString(nIDResource, m_szDocStrings, sizeof m_szDocStrings);
}

CDocTemplate::~CDocTemplate() = default;

bool CDocTemplate::GetDocString(char* szBuffer, size_t nSize, DocStringIndex index) const {
  return fw::ExtractSubString(m_szDocStrings, index, szBuffer, nSize);
}

CDocument* CDocTemplate::CreateNewDocument() {
  CDocument* pDoc =
      static_cast<CDocument*>(m_pDocClass->CreateDerivedObject(RUNTIME_CLASS(CDocument)));
  if (pDoc == nullptr) return nullptr;
  // The document's destructor reports to the template through this pointer, so it is set before
  // any later step can fail.
  pDoc->m_pDocTemplate = this;
  return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc) {
  CFrameWnd* pFrame =
      static_cast<CFrameWnd*>(m_pFrameClass->CreateDerivedObject(RUNTIME_CLASS(CFrameWnd)));
  if (pFrame == nullptr) return nullptr;
  CCreateContext context;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewDocTemplate = this;
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
    delete pFrame;  // a failed creation leaves the object to its creator
    return nullptr;
  }
  return pFrame;
}

void CDocTemplate::SetDefaultTitle(CDocument* pDoc) {
  char szTitle[MAX_PATH];
  // A missing name and an empty one both fall back to the untitled text.
  if (!GetDocString(szTitle, sizeof szTitle, docName) || szTitle[0] == '\0') {
    fw::LoadResourceString(FW_IDS_UNTITLED, szTitle, sizeof szTitle);
  }
  pDoc->SetTitle(szTitle);
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                       CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  delete m_pOnlyDoc;  // its destructor calls RemoveDocument
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* lpszPathName) {
  CDocument* pDoc = m_pOnlyDoc;
  CFrameWnd* pFrame = nullptr;
  bool bCreated = pDoc == nullptr;
  if (bCreated) {
    pDoc = CreateNewDocument();
    if (pDoc == nullptr) return nullptr;
    // Stored before the frame is made; if that fails, deleting the document clears m_pOnlyDoc
    // again through RemoveDocument.
    m_pOnlyDoc = pDoc;
    pFrame = CreateNewFrame(pDoc);
    if (pFrame == nullptr) {
      delete pDoc;
      return nullptr;
    }
  } else {
    if (!pDoc->SaveModified()) return nullptr;
    CView* pView = pDoc->GetFirstView();
    // A document without views leaves pFrame null, and the final update is skipped.
    pFrame = pView != nullptr ? pView->GetParentFrame() : nullptr;
  }

  BOOL bReady;
  if (lpszPathName == nullptr || lpszPathName[0] == '\0') {
    SetDefaultTitle(pDoc);
    bReady = pDoc->OnNewDocument();
  } else {
    bReady = pDoc->OnOpenDocument(lpszPathName);
    // The path is set only after a successful open, so a failed one keeps the old path and title.
    if (bReady) pDoc->SetPathName(lpszPathName);
  }
  if (!bReady) {
    // A new document goes with its frame; a reused one stays as it was.
    if (bCreated) pDoc->OnCloseDocument();
    return nullptr;
  }

  CWinThread* pThread = AfxGetThread();
  // The frame becomes the main window only once the document is ready, so a failed open leaves no
  // pointer to a destroyed frame. An existing main window is kept.
  if (bCreated && pThread != nullptr && pThread->m_pMainWnd == nullptr) {
    pThread->m_pMainWnd = pFrame;
  }
  if (pFrame != nullptr) pFrame->InitialUpdateFrame(pDoc);
  return pDoc;
}
