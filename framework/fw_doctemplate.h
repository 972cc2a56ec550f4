// Document templates: which document, frame and view classes belong
// together, and the resource id of their menu, icon and texts.
#pragma once

#include "fw_cmdtarget.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  // Substrings of the template's string resource.
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
  };

  ~CDocTemplate() override;

  bool GetDocString(char* szBuffer, size_t nSize, DocStringIndex index) const;

  // A new document for an empty name, else the named file; nullptr when
  // the document, its frame or its view cannot be made, or the file cannot
  // be opened.
  virtual CDocument* OpenDocumentFile(const char* lpszPathName) = 0;
  virtual void RemoveDocument(CDocument* pDoc) = 0;

  // Templates of one application, in the order they were added.
  CDocTemplate* m_pNextTemplate = nullptr;

 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
               CRuntimeClass* pViewClass);

  CDocument* CreateNewDocument();
  CFrameWnd* CreateNewFrame(CDocument* pDoc);
  // The document's title before it has a file: its name from the template
  // string, or the layer's untitled text.
  void SetDefaultTitle(CDocument* pDoc);

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;

 private:
  char m_szDocStrings[512] = "";
};

// One document at a time, shown in one frame.
class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)

 public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                     CRuntimeClass* pViewClass);
  ~CSingleDocTemplate() override;

  // Reuses the one document and its frame once they exist.
  CDocument* OpenDocumentFile(const char* lpszPathName) override;
  void RemoveDocument(CDocument* pDoc) override;

 private:
  CDocument* m_pOnlyDoc = nullptr;
};
