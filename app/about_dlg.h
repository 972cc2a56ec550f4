// The About box: dialog template 100, shown modally from Help.
#pragma once

#include "framework.h"
#include "resource.h"

class CAboutDlg : public CDialog {
 public:
  enum { IDD = IDD_ABOUTBOX };

  CAboutDlg() : CDialog(IDD) {}
};
