// OLE for the user-interface thread.
#pragma once

#include <windows.h>

// Initialises OLE on the calling thread; FALSE when it cannot be.
BOOL AfxOleInit();
// The layer hosts no controls: this keeps the start-up's shape only.
void AfxEnableControlContainer();

namespace fw {
// Undoes a successful AfxOleInit, once; the application's end calls it.
void OleTerm();
}  // namespace fw
