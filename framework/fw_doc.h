// Documents: a title, an optional file, and the views that show it. The
// layer's documents hold no data: opening reads nothing, saving writes an
// empty file, and a document is never modified.
#pragma once

#include "fw_cmdtarget.h"

class CDocTemplate;
class CView;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  ~CDocument() override;

  const char* GetTitle() const { return m_szTitle; }
  virtual void SetTitle(const char* lpszTitle);
  const char* GetPathName() const { return m_szPathName; }
  // Sets the file and takes its bare name as the title.
  virtual void SetPathName(const char* lpszPathName);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  BOOL IsModified() const { return FALSE; }
  // Asks whether unsaved changes may go; there never are any.
  virtual BOOL SaveModified() { return TRUE; }

  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(const char* lpszPathName);
  virtual BOOL OnSaveDocument(const char* lpszPathName);
  // Destroys the frames of every view, then the document itself.
  virtual void OnCloseDocument();

  void AddView(CView* pView);
  void RemoveView(CView* pView);
  CView* GetFirstView() const { return m_pFirstView; }

 protected:
  CDocument();
  // ID_FILE_SAVE: saves to the document's file, asking for one if it has
  // none yet.
  void OnFileSave();

  DECLARE_MESSAGE_MAP()

 private:
  friend class CDocTemplate;
  void UpdateFrameCounts();

  char m_szTitle[MAX_PATH] = "";
  char m_szPathName[MAX_PATH] = "";
  CDocTemplate* m_pDocTemplate = nullptr;
  CView* m_pFirstView = nullptr;
};
