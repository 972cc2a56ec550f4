// The document command line: a file to open, or the shell's DDE switch.
#pragma once

#include <windows.h>

class CCommandLineInfo {
 public:
  enum {
    FileNew,   // no file named: a new document
    FileOpen,  // m_strFileName names the file to open
    FileDDE,   // /dde: the shell will say what to do; no window of our own
  };

  CCommandLineInfo() = default;
  virtual ~CCommandLineInfo() = default;

  // One parameter; bFlag when it began with '/' or '-' (which is cut off).
  virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

  int m_nShellCommand = FileNew;
  char m_strFileName[MAX_PATH] = "";
};
