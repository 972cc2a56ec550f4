// A window object over one HWND.
//
// Every window the layer creates is subclassed at its creation (before
// WM_NCCREATE), so its message map sees WM_CREATE too; messages without an
// entry go to the window's original procedure through Default().
#pragma once

#include <windows.h>

#include "fw_cmdtarget.h"

class CFrameWnd;
struct CCreateContext;

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd() = default;
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  // The window of pWnd, or nullptr for no object.
  static HWND HandleOf(const CWnd* pWnd) { return pWnd != nullptr ? pWnd->m_hWnd : nullptr; }
  // The object attached to a window of this thread; nullptr for windows
  // the layer did not create.
  static CWnd* FromHandlePermanent(HWND hWnd);

  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x,
                int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                LPVOID lpParam = nullptr);
  BOOL DestroyWindow();

  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // Called by the message loop before dispatching; TRUE when handled.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // Runs the window's default processing for the message being handled.
  LRESULT Default();

  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
  }
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  void DragAcceptFiles(BOOL bAccept = TRUE) { ::DragAcceptFiles(m_hWnd, bAccept); }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
  }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  void SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }

  // The nearest frame window among this window's parents.
  CFrameWnd* GetParentFrame() const;

 protected:
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND: runs the command's handler through OnCmdMsg.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // The last call for a window, after WM_NCDESTROY; windows that own
  // themselves (frames, views) delete themselves here. Only called for a
  // window whose creation returned successfully: when creation fails, the
  // creator still owns the object.
  virtual void PostNcDestroy() {}
  // The original window procedure with explicit parameters.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Base handlers: each runs the default processing.
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnClose();
  void OnTimer(UINT_PTR nIDEvent);
  void OnDropFiles(HDROP hDropInfo);
  void OnSize(UINT nType, int cx, int cy);

  // Dialog windows from template nIDTemplate of the program, attached to
  // this object before their first message. The modeless one returns the
  // window (nullptr on failure); the modal one runs the dialog's own loop
  // and returns the code given to EndDialog, or -1.
  HWND CreateDialogFromTemplate(UINT nIDTemplate, HWND hWndParent);
  INT_PTR RunDialogFromTemplate(UINT nIDTemplate, HWND hWndOwner);

  // Creation of windows the layer did not register itself (dialogs):
  // the object is attached to the next window of this class created on
  // this thread, before that window's first message.
  class AttachOnCreate {
   public:
    AttachOnCreate(CWnd* pWnd, LPCSTR lpszClassName);
    ~AttachOnCreate();
    AttachOnCreate(const AttachOnCreate&) = delete;
    AttachOnCreate& operator=(const AttachOnCreate&) = delete;

   private:
    HHOOK m_hHook;
  };
  // Marks the creation as returned: from now on PostNcDestroy is called.
  void CreationReturned() { m_bCreationReturned = true; }

 private:
  static LRESULT CALLBACK StandardWindowProc(HWND hWnd, UINT message, WPARAM wParam,
                                             LPARAM lParam);
  static LRESULT CALLBACK AttachHook(int nCode, WPARAM wParam, LPARAM lParam);
  void Attach(HWND hWnd);
  void DetachDestroyed(HWND hWnd);

  WNDPROC m_pfnSuper = nullptr;
  bool m_bCreationReturned = false;
};
