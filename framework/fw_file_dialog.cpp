/*
 * Shows the system's open or save dialog, owned by the main window when there is one, with a
 * single filter for all files.
 */
#include "fw_file_dialog.h"

#include <windows.h>

#include <commdlg.h>

#include <cstring>

#include "fw_ids.h"
#include "fw_strings.h"
#include "fw_thread.h"
#include "fw_wnd.h"

namespace fw {

bool PromptFileName(char* szPath, size_t nSize, const char* lpszDefault, bool bSave) {
  if (nSize == 0 || nSize > 0xFFFF) return false;
  // szPath carries the suggested name into the dialog and the chosen path out of it.
  CopyString(szPath, nSize, lpszDefault != nullptr ? lpszDefault : "");

  // "<name>\0*.*\0\0": the filter list's own format.
  char szFilter[128];
  LoadResourceString(FW_IDS_ALL_FILES, szFilter, sizeof szFilter - 6);
  size_t n = std::strlen(szFilter);
  // The copy starts after the name's terminator and brings two zeros of its own. A name of 121
  // characters puts it at bytes 122 to 126 of the 128.
  std::memcpy(szFilter + n + 1, "*.*\0", 5);

  CWinThread* pThread = AfxGetThread();
  CWnd* pMainWnd = pThread != nullptr ? pThread->GetMainWnd() : nullptr;

  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = CWnd::HandleOf(pMainWnd);
  ofn.lpstrFilter = szFilter;
  ofn.lpstrFile = szPath;
  ofn.nMaxFile = static_cast<DWORD>(nSize);
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
              (bSave ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  return (bSave ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn)) != FALSE;
}

}  // namespace fw
