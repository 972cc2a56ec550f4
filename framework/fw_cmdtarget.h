// The root of everything that has a message map: windows, documents and
// the application.
#pragma once

#include "fw_msgmap.h"
#include "fw_object.h"

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  // Runs the handler of command nID in this object's own tables. nCode is
  // the notification code of WM_COMMAND: 0 (menu, button click) or 1
  // (accelerator) are commands; other codes are control notifications.
  // Routing targets (frame, view) override this to ask others too.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);

  static const fw::MessageMap* GetThisMessageMap();
  virtual const fw::MessageMap* GetMessageMap() const;

 protected:
  CCmdTarget() = default;

  // The handler entry for a message in this object's table chain.
  const fw::MessageMapEntry* FindMessageEntry(UINT nMessage, UINT nID) const;
};
