// Windows made by the dialog manager from a dialog template.
#include "fw_wnd.h"

namespace {

const char kDialogClass[] = "#32770";

LPCDLGTEMPLATEA FindDialogTemplate(UINT nIDTemplate) {
  HINSTANCE hInstance = ::GetModuleHandleA(nullptr);
  HRSRC hResource = ::FindResourceA(hInstance, MAKEINTRESOURCEA(nIDTemplate),
                                    MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (hResource == nullptr) return nullptr;
  HGLOBAL hTemplate = ::LoadResource(hInstance, hResource);
  if (hTemplate == nullptr) return nullptr;
  return static_cast<LPCDLGTEMPLATEA>(::LockResource(hTemplate));
}

// The window is subclassed by the object, whose message map sees every
// message first; this procedure only answers the dialog manager's own
// questions with "not handled", so the manager does its default work.
INT_PTR CALLBACK TemplateDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;  // TRUE: focus the first control
}

}  // namespace

HWND CWnd::CreateDialogFromTemplate(UINT nIDTemplate, HWND hWndParent) {
  LPCDLGTEMPLATEA lpTemplate = FindDialogTemplate(nIDTemplate);
  if (lpTemplate == nullptr) return nullptr;
  AttachOnCreate attach(this, kDialogClass);
  return ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), lpTemplate, hWndParent,
                                      &TemplateDialogProc, 0);
}

INT_PTR CWnd::RunDialogFromTemplate(UINT nIDTemplate, HWND hWndOwner) {
  LPCDLGTEMPLATEA lpTemplate = FindDialogTemplate(nIDTemplate);
  if (lpTemplate == nullptr) return -1;
  AttachOnCreate attach(this, kDialogClass);
  return ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), lpTemplate, hWndOwner,
                                   &TemplateDialogProc, 0);
}
