/* A window that records the files dropped onto it, for the drop tests.
 *
 * Usage: drop_probe.exe LOG_FILE [SECONDS]
 *
 * The top-level window "drop probe" holds one child window that fills its
 * client area and accepts dropped files, as the program's view does inside
 * its frame. Every WM_DROPFILES appends to LOG_FILE:
 *     drop COUNT X Y
 *     NAME            (COUNT lines, as DragQueryFileA gives them, ANSI)
 * with the drop point in the child's client coordinates. A strip along the
 * bottom of the client area ("no drops here") does not accept drops, so a
 * drop there must be refused. The window closes
 * on WM_CLOSE or after SECONDS (default 60), so a lost test cannot leave it
 * running. Exit code 0, or 2 when the log cannot be written. */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PROBE_TITLE "drop probe"
#define TARGET_CLASS "DropProbeTarget"
#define FRAME_CLASS "DropProbeFrame"
#define CLOSE_TIMER 1
#define TARGET_ID 1
#define STRIP_ID 2
#define STRIP_HEIGHT 40

static const char *g_logPath;
static char g_lastDrop[4096] = "waiting for a drop";

/* Appends text to the last drop's summary shown in the window, cut to fit. */
static void AppendSummary(const char *text)
{
    size_t used = strlen(g_lastDrop);
    if (used + 1 < sizeof(g_lastDrop))
        lstrcpynA(g_lastDrop + used, text, (int)(sizeof(g_lastDrop) - used));
}

/* Reads every name of the drop (length first, so no name is cut) and logs
 * the batch in one piece: the test reads the log while the probe runs. */
static BOOL LogDrop(HDROP hDrop)
{
    UINT count = DragQueryFileA(hDrop, 0xFFFFFFFF, NULL, 0);
    POINT pt = {0, 0};
    FILE *log;
    UINT i;
    BOOL ok = TRUE;
    char line[64];

    DragQueryPoint(hDrop, &pt);
    log = fopen(g_logPath, "ab");
    if (!log)
        return FALSE;
    fprintf(log, "drop %u %ld %ld\n", count, (long)pt.x, (long)pt.y);
    sprintf(line, "%u names at %ld,%ld:", count, (long)pt.x, (long)pt.y);
    g_lastDrop[0] = '\0';
    AppendSummary(line);
    for (i = 0; i < count; ++i) {
        UINT length = DragQueryFileA(hDrop, i, NULL, 0);
        char *name = (char *)malloc(length + 1);
        if (!name) {
            ok = FALSE;
            break;
        }
        if (DragQueryFileA(hDrop, i, name, length + 1) != length) {
            free(name);
            ok = FALSE;
            break;
        }
        fprintf(log, "%s\n", name);
        AppendSummary("\n");
        AppendSummary(name);
        free(name);
    }
    if (fclose(log) != 0)
        ok = FALSE;
    return ok;
}

static LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DROPFILES:
        if (!LogDrop((HDROP)wParam))
            PostQuitMessage(2);
        DragFinish((HDROP)wParam);
        InvalidateRect(hwnd, NULL, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        RECT rc;
        HDC hdc = BeginPaint(hwnd, &ps);
        GetClientRect(hwnd, &rc);
        InflateRect(&rc, -8, -8);
        DrawTextA(hdc, g_lastDrop, -1, &rc, DT_LEFT | DT_NOPREFIX);
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        HINSTANCE instance = GetModuleHandleA(NULL);
        HWND target = CreateWindowExA(WS_EX_CLIENTEDGE, TARGET_CLASS, "",
                                      WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                                      (HMENU)TARGET_ID, instance, NULL);
        HWND strip = CreateWindowExA(0, "STATIC", "no drops here",
                                     WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 0, 0, hwnd,
                                     (HMENU)STRIP_ID, instance, NULL);
        if (!target || !strip)
            return -1;
        /* The child, not the frame, is the drop target. */
        DragAcceptFiles(target, TRUE);
        return 0;
    }
    case WM_SIZE: {
        int width = LOWORD(lParam), height = HIWORD(lParam);
        int stripTop = height > STRIP_HEIGHT ? height - STRIP_HEIGHT : 0;
        MoveWindow(GetDlgItem(hwnd, TARGET_ID), 0, 0, width, stripTop, TRUE);
        MoveWindow(GetDlgItem(hwnd, STRIP_ID), 0, stripTop, width, height - stripTop, TRUE);
        return 0;
    }
    case WM_TIMER:
        if (wParam == CLOSE_TIMER)
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

static BOOL RegisterClasses(HINSTANCE instance)
{
    WNDCLASSA wc;
    memset(&wc, 0, sizeof(wc));
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpfnWndProc = TargetProc;
    wc.lpszClassName = TARGET_CLASS;
    if (!RegisterClassA(&wc))
        return FALSE;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = FRAME_CLASS;
    return RegisterClassA(&wc) != 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdLine, int show)
{
    FILE *log;
    int seconds = 60;
    HWND frame;
    MSG msg;
    (void)prev;
    (void)cmdLine;

    if (__argc < 2)
        return 2;
    g_logPath = __argv[1];
    if (__argc > 2)
        seconds = atoi(__argv[2]);
    /* Start with an empty log: a stale one must not pass for this run's. */
    log = fopen(g_logPath, "wb");
    if (!log || fclose(log) != 0)
        return 2;
    if (!RegisterClasses(instance))
        return 1;
    frame = CreateWindowExA(0, FRAME_CLASS, PROBE_TITLE, WS_OVERLAPPEDWINDOW,
                            40, 40, 560, 360, NULL, NULL, instance, NULL);
    if (!frame)
        return 1;
    SetTimer(frame, CLOSE_TIMER, (UINT)(seconds > 0 ? seconds : 60) * 1000u, NULL);
    ShowWindow(frame, show);
    UpdateWindow(frame);
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
