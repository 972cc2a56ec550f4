// The Win32 side's state of a source and of a copy, and the steps of a copy
// that the shared policy (../copy_job.cpp) takes through them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "counted_handle.h"
#include "os.h"
#include "owned_handle.h"

namespace os {

struct SourceFile::State {
  FileHandle h;
  BY_HANDLE_FILE_INFORMATION opened;  // its status when it was opened

  // Opens path for reading (see SourceFile::Open).
  bool Open(const char* path, StopQuery stop, Error* error);
  // True when its size and last write time are those it had when opened.
  bool Unchanged() const;
};

// The copy is written under a temporary dot-name in its day folder, held
// open by its writer with no sharing at all until it is published, so a
// cleaner's exclusive open fails on it. It is published by a rename on that
// same handle that never replaces; the new name is flushed through it at
// once, and the copy let go, so that no other run finds the named file held.
struct CopyJob::State {
  CountedHandle<FileHandle> out;
  bool published = false;

  ~State() { Discard(); }

  // Opens the file the copy is written into, in folder.
  bool Create(const char* folder, Error* error);
  // Copies size bytes of source from its first byte, wherever earlier reads
  // left it; *arrived tells how many came (fewer when it ended early).
  bool CopyFrom(const SourceFile::State& source, uint64_t size, uint64_t* arrived, Error* error);
  // As CopyFile does: the source's last write time and attributes.
  void KeepTimesOf(const SourceFile::State& source);
  // Drops an unpublished copy, marked for deletion through its own handle,
  // so exactly the file this copy made goes, and lets the handle go.
  void Discard();

  HANDLE handle() const { return out.handle().get(); }
};

}  // namespace os
