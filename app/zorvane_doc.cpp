/*
 * Lets the template create the document at run time, with CDocument's behaviour unchanged.
 */
#include "zorvane_doc.h"

IMPLEMENT_DYNCREATE(CZorvaneDoc, CDocument)

BEGIN_MESSAGE_MAP(CZorvaneDoc, CDocument)
END_MESSAGE_MAP()

CZorvaneDoc::CZorvaneDoc() = default;

BOOL CZorvaneDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
