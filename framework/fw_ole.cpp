/*
 * Pairs each successful OleInitialize with one OleUninitialize through a process-wide flag, so
 * repeated calls on either side change nothing.
 */
#include "fw_ole.h"

#include <ole2.h>

namespace {
bool g_bOleInitialized = false;
}  // namespace

BOOL AfxOleInit() {
  if (g_bOleInitialized) return TRUE;
  HRESULT hr = ::OleInitialize(nullptr);
  if (FAILED(hr)) return FALSE;
  g_bOleInitialized = true;
  return TRUE;
}

void AfxEnableControlContainer() {}

void fw::OleTerm() {
  if (!g_bOleInitialized) return;
  g_bOleInitialized = false;
  ::OleUninitialize();
}
