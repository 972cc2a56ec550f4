// Views: child windows of a frame that show a document. A form view's
// window is a modeless child dialog made from a dialog template.
#pragma once

#include "fw_wnd.h"

class CDocument;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  // The next view of the same document.
  CView* GetNextDocView() const { return m_pNextDocView; }

  // Once the document is made or opened, before the frame is shown.
  virtual void OnInitialUpdate();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The view's own table first, then its document's.
  BOOL OnCmdMsg(UINT nID, int nCode) override;

 protected:
  CView();
  void PostNcDestroy() override;
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  friend class CDocument;  // keeps the document's list of views
  CDocument* m_pDocument = nullptr;
  CView* m_pNextDocView = nullptr;
};

class CFormView : public CView {
  DECLARE_DYNAMIC(CFormView)

 public:
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;


 protected:
  explicit CFormView(UINT nIDTemplate);

 private:
  UINT m_nIDTemplate;
};
