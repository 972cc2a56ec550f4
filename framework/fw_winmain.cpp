// The program's entry point, compiled into the program itself (the C
// runtime's start-up looks for it after the libraries were searched).
#include <windows.h>

#include "fw_app.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return -1;
  return pApp->RunApplication(hInstance, lpCmdLine, nCmdShow);
}
