// Putting copies on disk on the Win32 side. Windows flushes through every
// file system it mounts: none is known here to drop them.
#include <windows.h>

#include "errors.h"
#include "file_states.h"

namespace os {

// Each copy is flushed through its own handle: before its rename, its
// bytes; after it, its name, and then the handle is let go.
bool SyncCopies(CopyJob* const* jobs, size_t count, Error* error) {
  bool ok = true;
  for (size_t i = 0; i < count; ++i) {
    CopyJob::State* s = jobs[i]->state_.get();
    if (!s || (!s->out.ok() && !s->published)) {
      ok = Fail(error, Error(ErrorKind::kOther, "cannot put the copy on disk", "it was not written"));
    } else if (s->out.ok() && !FlushFileBuffers(s->handle())) {
      ok = Fail(error, SystemError(GetLastError(), s->published ? "the copy's name could not be put on disk"
                                                                 : "cannot flush the copy"));
    } else if (s->published) {
      s->Discard();
    }
  }
  return ok;
}

bool DropsFlushes(const char*, DroppedFlushes*) { return false; }

// A UNC path is a share's; a drive letter's kind is the system's to tell.
bool ServedLocally(const char* path) {
  const bool letter = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
  if (!letter) return false;
  const char root[] = {path[0], ':', '\\', '\0'};
  const UINT kind = GetDriveTypeA(root);
  return kind == DRIVE_FIXED || kind == DRIVE_REMOVABLE || kind == DRIVE_RAMDISK || kind == DRIVE_CDROM;
}

}  // namespace os
