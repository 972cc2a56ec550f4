// The document: empty; it stores and loads nothing.
#pragma once

#include "framework.h"

class CZorvaneDoc : public CDocument {
 protected:
  CZorvaneDoc();
  DECLARE_DYNCREATE(CZorvaneDoc)

 public:
  BOOL OnNewDocument() override;

  DECLARE_MESSAGE_MAP()
};
