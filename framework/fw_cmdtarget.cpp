/*
 * Finds handlers by walking an object's chain of message maps from the most derived class to the
 * root, and runs the one that matches a command.
 */
#include "fw_cmdtarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const fw::MessageMap* CCmdTarget::GetThisMessageMap() {
  // The zero message stops the entry loop, and the null base function ends the chain here.
  static const fw::MessageMapEntry entries[] = {{0, 0, nullptr}};
  static const fw::MessageMap map = {nullptr, entries};
  return &map;
}

const fw::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const fw::MessageMapEntry* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nID) const {
  for (const fw::MessageMap* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const fw::MessageMapEntry* e = map->lpEntries; e->nMessage != 0; ++e) {
      if (e->nMessage == nMessage && e->nID == nID) return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
  if (nCode != 0 && nCode != 1) return FALSE;
  const fw::MessageMapEntry* entry = FindMessageEntry(WM_COMMAND, nID);
  if (entry == nullptr) return FALSE;
  // Command handlers take no arguments, so both parameters are zero.
  entry->pfnAdapter(this, 0, 0);
  return TRUE;
}
