// Message maps: a static table per class, message -> handler, chained to the
// base class's table. The most derived table is searched first.
//
//   BEGIN_MESSAGE_MAP(CMyView, CFormView)
//     ON_WM_CREATE()
//     ON_COMMAND(ID_APP_ABOUT, &CMyApp::OnAppAbout)
//   END_MESSAGE_MAP()
//
// Each entry holds an adapter instantiated for the handler: it unpacks the
// message's parameters into the handler's own signature, so a handler of the
// wrong shape fails to compile instead of being called with garbage.
#pragma once

#include <windows.h>

class CCmdTarget;

namespace fw {

using MessageAdapter = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
  UINT nMessage;  // the window message; WM_COMMAND for command entries
  UINT nID;       // the command id of a WM_COMMAND entry, else 0
  MessageAdapter pfnAdapter;
};

struct MessageMap {
  const MessageMap* (*pfnGetBaseMap)();  // nullptr at the root
  const MessageMapEntry* lpEntries;      // ends with a zero message
};

template <class T, auto F>
LRESULT NoArgs(CCmdTarget* t, WPARAM, LPARAM) {
  (static_cast<T*>(t)->*F)();
  return 0;
}

template <class T, auto F>
LRESULT Create(CCmdTarget* t, WPARAM, LPARAM l) {
  return (static_cast<T*>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(l));
}

template <class T, auto F>
LRESULT Timer(CCmdTarget* t, WPARAM w, LPARAM) {
  (static_cast<T*>(t)->*F)(static_cast<UINT_PTR>(w));
  return 0;
}

template <class T, auto F>
LRESULT DropFiles(CCmdTarget* t, WPARAM w, LPARAM) {
  (static_cast<T*>(t)->*F)(reinterpret_cast<HDROP>(w));
  return 0;
}

template <class T, auto F>
LRESULT Size(CCmdTarget* t, WPARAM w, LPARAM l) {
  (static_cast<T*>(t)->*F)(static_cast<UINT>(w), static_cast<int>(static_cast<short>(LOWORD(l))),
                           static_cast<int>(static_cast<short>(HIWORD(l))));
  return 0;
}

}  // namespace fw

#define DECLARE_MESSAGE_MAP()                     \
 protected:                                       \
  static const fw::MessageMap* GetThisMessageMap(); \
  const fw::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                 \
  const fw::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }       \
  const fw::MessageMap* theClass::GetThisMessageMap() {                                        \
    typedef theClass ThisClass __attribute__((unused));                                        \
    static const fw::MessageMap* (*const pfnBase)() = &baseClass::GetThisMessageMap;           \
    static const fw::MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                           \
  {0, 0, nullptr}                                   \
  }                                                 \
  ;                                                 \
  static const fw::MessageMap map = {pfnBase, entries}; \
  return &map;                                      \
  }

// Menu items, accelerators and push buttons; handler: void ().
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, (id), &fw::NoArgs<ThisClass, memberFxn>},
// int OnCreate(LPCREATESTRUCT)
#define ON_WM_CREATE() {WM_CREATE, 0, &fw::Create<ThisClass, &ThisClass::OnCreate>},
// void OnDestroy()
#define ON_WM_DESTROY() {WM_DESTROY, 0, &fw::NoArgs<ThisClass, &ThisClass::OnDestroy>},
// void OnClose()
#define ON_WM_CLOSE() {WM_CLOSE, 0, &fw::NoArgs<ThisClass, &ThisClass::OnClose>},
// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER() {WM_TIMER, 0, &fw::Timer<ThisClass, &ThisClass::OnTimer>},
// void OnDropFiles(HDROP hDropInfo)
#define ON_WM_DROPFILES() {WM_DROPFILES, 0, &fw::DropFiles<ThisClass, &ThisClass::OnDropFiles>},
// void OnSize(UINT nType, int cx, int cy)
#define ON_WM_SIZE() {WM_SIZE, 0, &fw::Size<ThisClass, &ThisClass::OnSize>},
