/*
 * Takes parameters one at a time: the first file name is kept, and /dde wins over it in either
 * order.
 */
#include "fw_cmdline.h"

#include "fw_strings.h"

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
  if (bFlag) {
    if (::lstrcmpiA(pszParam, "dde") == 0) m_nShellCommand = FileDDE;
    return;  // other switches are not ours
  }
  if (m_strFileName[0] == '\0') {
    fw::CopyString(m_strFileName, sizeof m_strFileName, pszParam);
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  }
}
