// The program's own message loop, entered from the view's start timer and
// left when the quit message is waiting: it dispatches every message of the
// user-interface thread, turns Esc into stopping the filing worker and
// closing the main window, and draws the status line whenever the queue is
// empty.
#pragma once

class CZorvaneView;

void RunIdleLoop(CZorvaneView* pView);
