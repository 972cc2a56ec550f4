// The frame window: an overlapped window with the menu, accelerators, icon
// and title of one resource id, holding one view of a document.
#pragma once

#include "fw_wnd.h"

class CDocTemplate;
class CDocument;
class CView;

// What a frame needs to make its view: handed through window creation.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNAMIC(CFrameWnd)

 public:
  CFrameWnd();

  // Creates the window from resource nIDResource: its menu, accelerator
  // table, icon, and the first substring of its string as the title.
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pView) { m_pViewActive = pView; }
  CDocument* GetActiveDocument() const;

  // After a document was made or opened: activates the view, gives every
  // view its first update and sets the caption.
  void InitialUpdateFrame(CDocument* pDoc);
  // The caption: "<document title> - <title>", or the title alone.
  void OnUpdateFrameTitle();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Commands go to the active view (and its document), then to the frame,
  // then to the application.
  BOOL OnCmdMsg(UINT nID, int nCode) override;

 protected:
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CView* CreateView(CCreateContext* pContext);
  // Fits the view to the client area.
  void RecalcLayout();
  void PostNcDestroy() override;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // Closing: the document closes, which destroys this frame and its view;
  // destroying the main window ends the message loop.
  void OnClose();
  void OnSize(UINT nType, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  char m_szTitle[256] = "";
  HACCEL m_hAccelTable = nullptr;
  CView* m_pViewActive = nullptr;
};
