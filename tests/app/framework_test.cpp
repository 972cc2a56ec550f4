// The framework layer on real windows under Wine: dynamic creation, the
// single-document template's order of creation, the form view's own
// WM_CREATE and timers, command routing, accelerators, closing, modal
// dialogs, worker threads and point fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework.h"
#include "framework_test_resource.h"

namespace {

// What the test classes saw, in order.
std::vector<std::string> g_events;
int g_viewCommands = 0;
int g_docCommands = 0;
int g_appCommands = 0;
HWND g_hWndAtCreate = nullptr;
// OnCreate returns 0 or -1 by convention, so -2 means that the view's handler has not run.
LRESULT g_defaultAtCreate = -2;

class TestDoc : public CDocument {
 protected:
  TestDoc() { g_events.push_back("doc constructed"); }
  DECLARE_DYNCREATE(TestDoc)

 public:
  ~TestDoc() override { g_events.push_back("doc destroyed"); }

 protected:
  void OnDocCommand() { ++g_docCommands; }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(ID_TEST_DOC_COMMAND, &TestDoc::OnDocCommand)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
 protected:
  // Logs nothing, so the expected creation order has no entry for the frame, though its
  // destruction is logged.
  TestFrame() = default;
  DECLARE_DYNCREATE(TestFrame)

 public:
  ~TestFrame() override { g_events.push_back("frame destroyed"); }
};

IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)

class TestView : public CFormView {
 protected:
  TestView() : CFormView(IDD_TEST_FORM) { g_events.push_back("view constructed"); }
  DECLARE_DYNCREATE(TestView)

 public:
  ~TestView() override { g_events.push_back("view destroyed"); }
  void OnInitialUpdate() override {
    CFormView::OnInitialUpdate();
    g_events.push_back("view initial update");
  }

  UINT_PTR m_nLastTimer = 0;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // Taken before the base call, to show that the window is already attached when the handler is
    // entered. The base's result is only recorded, and the handler returns 0 whatever it was, so
    // the test has to check g_defaultAtCreate itself.
    g_hWndAtCreate = m_hWnd;
    g_defaultAtCreate = CFormView::OnCreate(lpCreateStruct);
    g_events.push_back("view created");
    return 0;
  }
  void OnTimer(UINT_PTR nIDEvent) {
    // Stops the timer at its first tick; otherwise WM_TIMER would keep coming while the test goes
    // on.
    KillTimer(nIDEvent);
    m_nLastTimer = nIDEvent;
  }
  void OnViewCommand() { ++g_viewCommands; }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(TestView, CFormView)
BEGIN_MESSAGE_MAP(TestView, CFormView)
ON_WM_CREATE()
ON_WM_TIMER()
ON_COMMAND(ID_TEST_VIEW_COMMAND, &TestView::OnViewCommand)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
 public:
  void OnAppCommand() { ++g_appCommands; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(ID_TEST_APP_COMMAND, &TestApp::OnAppCommand)
END_MESSAGE_MAP()

std::wstring WindowText(HWND hWnd) {
  wchar_t text[256] = L"";
  ::GetWindowTextW(hWnd, text, 256);
  return text;
}

// Handles the thread's messages until done() or 5 s have passed.
template <class Done>
bool PumpUntil(Done done) {
  DWORD start = ::GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 0x20, or 32 ms. It is checked between rounds of messages, not during one.
    if (::GetTickCount() - start > 5000) return false;
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the test to see
        // Leaves at once, since the loop would otherwise fetch the quit message just posted over
        // and over. The result is then whatever done() says now.
        return done();
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  }
  return true;
}

// Gives each test its own TestApp, registered as the current thread's object for as long as the
// test runs, and puts the shared records back to their starting values.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_viewCommands = g_docCommands = g_appCommands = 0;
    g_hWndAtCreate = nullptr;
    g_defaultAtCreate = -2;
    fw::SetCurrentThread(&app_);
    MSG msg;
    // Throws away what an earlier test left in the queue, above all a WM_QUIT, which would make
    // PumpUntil return early.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    // Null when the test made no window or has closed it, as the closing test expects, so the
    // window is not destroyed twice.
    if (app_.m_pMainWnd != nullptr) app_.m_pMainWnd->DestroyWindow();
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    fw::SetCurrentThread(nullptr);
  }

  // A new document through the application's own command, as start-up does.
  CDocument* NewDocument() {
    app_.AddDocTemplate(new CSingleDocTemplate(IDR_TEST_FRAME, RUNTIME_CLASS(TestDoc),
                                               RUNTIME_CLASS(TestFrame),
                                               RUNTIME_CLASS(TestView)));
    // With no parameter parsed the command stays FileNew, so ProcessShellCommand makes a new
    // document.
    CCommandLineInfo info;
    if (!app_.ProcessShellCommand(info)) return nullptr;
    CFrameWnd* frame = static_cast<CFrameWnd*>(app_.m_pMainWnd);
    return frame->GetActiveDocument();
  }

  TestApp app_;
};

TEST_F(FrameworkTest, RunTimeClassesCreateTheirObjectsAndKnowTheirBases) {
  CObject* object = RUNTIME_CLASS(TestView)->CreateObject();
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, "TestView");
  EXPECT_EQ(object->GetRuntimeClass()->m_wSchema, 0xFFFFu);
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CFormView)));
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_FALSE(object->IsKindOf(RUNTIME_CLASS(CDocument)));
  delete object;
  // Classes without a creation function are not made.
  EXPECT_EQ(RUNTIME_CLASS(CFrameWnd)->CreateObject(), nullptr);
}

TEST_F(FrameworkTest, NewDocumentMakesDocFrameAndViewInOrderWithTheUntitledCaption) {
  CDocument* doc = NewDocument();
  ASSERT_NE(doc, nullptr);
  CFrameWnd* frame = static_cast<CFrameWnd*>(app_.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  CView* view = frame->GetActiveView();
  ASSERT_NE(view, nullptr);

  EXPECT_EQ(g_events, (std::vector<std::string>{"doc constructed", "view constructed",
                                                "view created", "view initial update"}));
  // The form's own WM_CREATE reached its map with the window attached.
  EXPECT_EQ(g_hWndAtCreate, view->m_hWnd);
  EXPECT_EQ(g_defaultAtCreate, 0);
  EXPECT_EQ(::GetParent(view->m_hWnd), frame->m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(view->m_hWnd), AFX_IDW_PANE_FIRST);
  EXPECT_TRUE(::GetWindowLongA(view->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_EQ(view->GetDocument(), doc);
  EXPECT_EQ(view->GetParentFrame(), frame);
  // The framework's untitled text, read in code page 932.
  EXPECT_EQ(WindowText(frame->m_hWnd), L"\u7121\u984c - Framework Test");
  EXPECT_NE(::GetMenu(frame->m_hWnd), nullptr);

  // A second File New reuses the document and its frame.
  app_.OnFileNew();
  EXPECT_EQ(frame->GetActiveDocument(), doc);
  EXPECT_EQ(app_.m_pMainWnd, frame);
}

TEST_F(FrameworkTest, CommandsGoFromTheFrameToViewDocumentAndApplication) {
  ASSERT_NE(NewDocument(), nullptr);
  HWND frame = app_.m_pMainWnd->m_hWnd;
  // The counters are not reset between rows, so each row holds running totals: the document's
  // command leaves the view's count at 1 and adds its own, giving 1, 1, 0. The unhandled id must
  // leave the third row's totals as they were.
  const struct {
    UINT id;
    int view, doc, app;
  } kCases[] = {
      {ID_TEST_VIEW_COMMAND, 1, 0, 0},
      {ID_TEST_DOC_COMMAND, 1, 1, 0},
      {ID_TEST_APP_COMMAND, 1, 1, 1},
      {ID_TEST_UNHANDLED, 1, 1, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id);
    ::SendMessageA(frame, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    EXPECT_EQ(g_viewCommands, c.view);
    EXPECT_EQ(g_docCommands, c.doc);
    EXPECT_EQ(g_appCommands, c.app);
  }
  // A control notification is not a command.
  ::SendMessageA(frame, WM_COMMAND, MAKEWPARAM(ID_TEST_VIEW_COMMAND, 5), 0);
  // The 5 in the high word is a notification code, where a menu sends 0 and an accelerator 1; a
  // command wrongly taken here would make the count 2.
  EXPECT_EQ(g_viewCommands, 1);
}

TEST_F(FrameworkTest, TheFrameTranslatesItsAcceleratorsBeforeDispatch) {
  ASSERT_NE(NewDocument(), nullptr);
  CView* view = static_cast<CFrameWnd*>(app_.m_pMainWnd)->GetActiveView();
  // A key press made by hand: the low word of lParam is the repeat count 1, and 0x3F above it is
  // the scan code of F5.
  MSG msg = {view->m_hWnd, WM_KEYDOWN, VK_F5, 0x003F0001, 0, {0, 0}};
  EXPECT_TRUE(app_.PreTranslateMessage(&msg));
  EXPECT_EQ(g_viewCommands, 1);
  msg.wParam = VK_F6;  // no accelerator
  EXPECT_FALSE(app_.PreTranslateMessage(&msg));
  EXPECT_EQ(g_viewCommands, 1);
}

TEST_F(FrameworkTest, ViewTimerReachesItsHandler) {
  ASSERT_NE(NewDocument(), nullptr);
  TestView* view = static_cast<TestView*>(static_cast<CFrameWnd*>(app_.m_pMainWnd)->GetActiveView());
  view->SetTimer(7, 10);
  EXPECT_TRUE(PumpUntil([&] { return view->m_nLastTimer == 7; }));
}

TEST_F(FrameworkTest, ClosingTheFrameDestroysViewDocumentAndFrameAndPostsQuit) {
  ASSERT_NE(NewDocument(), nullptr);
  HWND frame = app_.m_pMainWnd->m_hWnd;
  // Drops the creation events, so that the list holds only what closing does. SendMessage returns
  // after WM_CLOSE has been handled, so nothing has to be pumped before the checks.
  g_events.clear();
  ::SendMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"view destroyed", "frame destroyed", "doc destroyed"}));
  EXPECT_FALSE(::IsWindow(frame));
  EXPECT_EQ(app_.m_pMainWnd, nullptr);
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(FrameworkTest, DdeCommandLineMakesNoWindowAndSucceeds) {
  app_.AddDocTemplate(new CSingleDocTemplate(IDR_TEST_FRAME, RUNTIME_CLASS(TestDoc),
                                             RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
  CCommandLineInfo info;
  info.ParseParam("dde", TRUE, TRUE);
  EXPECT_TRUE(app_.ProcessShellCommand(info));
  EXPECT_EQ(app_.m_pMainWnd, nullptr);
  // Empty means that not even the document was constructed, as its constructor logs an event.
  EXPECT_TRUE(g_events.empty());
}

TEST(CommandLineInfo, TakesTheFirstNameAndTheDdeSwitch) {
  const struct {
    std::vector<std::pair<const char*, BOOL>> params;
    int command;
    const char* file;
  } kCases[] = {
      {{}, CCommandLineInfo::FileNew, ""},
      {{{"a.txt", FALSE}}, CCommandLineInfo::FileOpen, "a.txt"},
      {{{"a.txt", FALSE}, {"b.txt", FALSE}}, CCommandLineInfo::FileOpen, "a.txt"},
      {{{"dde", TRUE}}, CCommandLineInfo::FileDDE, ""},
      {{{"DDE", TRUE}}, CCommandLineInfo::FileDDE, ""},
      {{{"other", TRUE}, {"c.txt", FALSE}}, CCommandLineInfo::FileOpen, "c.txt"},
  };
  for (const auto& c : kCases) {
    CCommandLineInfo info;
    for (size_t i = 0; i < c.params.size(); ++i) {
      // The third argument marks the last parameter. The empty row never gets here and so checks
      // the constructor's defaults.
      info.ParseParam(c.params[i].first, c.params[i].second, i + 1 == c.params.size());
    }
    EXPECT_EQ(info.m_nShellCommand, c.command);
    EXPECT_STREQ(info.m_strFileName, c.file);
  }
}

// Ends the modal dialog on the thread's next timer tick the way a user
// would: the message goes to the dialog, not to the object.
UINT g_closeMessage;
WPARAM g_closeWParam;

// Runs inside DoModal's message loop. Until the dialog can be found it returns with the timer
// still going and tries again at the next tick; then it stops the timer, so that just one message
// is posted.
void CALLBACK CloseTestDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::FindWindowA("#32770", "Framework test dialog");
  if (dialog == nullptr) return;
  ::KillTimer(nullptr, id);
  // Key messages go to a control inside the dialog, so Escape is posted to the OK button and
  // reaches the dialog through its keyboard handling.
  HWND target = g_closeMessage == WM_KEYDOWN ? ::GetDlgItem(dialog, IDOK) : dialog;
  ::PostMessageA(target, g_closeMessage, g_closeWParam, 0);
}

TEST(Dialog, DoModalReturnsHowTheDialogWasEnded) {
  const struct {
    UINT message;
    WPARAM wParam;
    INT_PTR result;
  } kCases[] = {
      {WM_COMMAND, IDOK, IDOK},
      {WM_KEYDOWN, VK_ESCAPE, IDCANCEL},
      {WM_CLOSE, 0, IDCANCEL},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    g_closeMessage = c.message;
    g_closeWParam = c.wParam;
    // With no window the given id 0 is ignored and the system picks one, so the returned id is
    // needed to stop the timer.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &CloseTestDialog);
    CDialog dialog(IDD_TEST_DIALOG);
    EXPECT_EQ(dialog.DoModal(), c.result);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
  }
}

// Filled by the worker and read by the test only after the wait on the thread has succeeded, so it
// needs no lock.
struct ThreadRecord {
  int priority = 0;
  DWORD threadId = 0;
  CWinThread* current = nullptr;
};

UINT RecordThread(LPVOID param) {
  ThreadRecord* record = static_cast<ThreadRecord*>(param);
  record->priority = ::GetThreadPriority(::GetCurrentThread());
  record->threadId = ::GetCurrentThreadId();
  record->current = AfxGetThread();
  return 42;
}

TEST(Thread, WorkerRunsAtItsPriorityAndKeepsItsObjectWhenAsked) {
  ThreadRecord record;
  // Started suspended so that m_bAutoDelete is cleared before the worker can run. Otherwise the
  // object could delete itself at the worker's end, and the handle and id read below would be
  // gone.
  CWinThread* thread =
      AfxBeginThread(&RecordThread, &record, THREAD_PRIORITY_IDLE, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(record.priority, THREAD_PRIORITY_IDLE);
  EXPECT_EQ(record.threadId, thread->m_nThreadID);
  EXPECT_EQ(record.current, thread);
  DWORD exitCode = 0;
  EXPECT_TRUE(::GetExitCodeThread(thread->m_hThread, &exitCode));
  EXPECT_EQ(exitCode, 42u);
  delete thread;
}

TEST(Font, PointFontIsSizedForTheScreenAndDeletedWithItsObject) {
  HFONT handle;
  {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, "Arial"));
    // Kept past the inner block, whose end destroys the CFont, to check below that the GDI object
    // went with it.
    handle = font;
    LOGFONTA lf;
    ASSERT_EQ(::GetObjectA(handle, sizeof lf, &lf), static_cast<int>(sizeof lf));
    HDC screen = ::GetDC(nullptr);
    // Sizes are in tenths of a point, hence 720 for the 72 points of an inch. At 96 dpi, 96 * 100
    // / 720 is 13.3, rounded to 13; the minus sign asks for character height, not cell height.
    int expected = -::MulDiv(::GetDeviceCaps(screen, LOGPIXELSY), 100, 720);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(lf.lfHeight, expected);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
  }
  EXPECT_EQ(::GetObjectType(handle), 0u);
}

}  // namespace
