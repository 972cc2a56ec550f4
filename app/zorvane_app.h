// The application object and its start-up.
#pragma once

#include "framework.h"

class CZorvaneApp : public CWinApp {
 public:
  CZorvaneApp();

  BOOL InitInstance() override;

  void OnAppAbout();

  DECLARE_MESSAGE_MAP()
};

extern CZorvaneApp theApp;
