// The Win32 side's state of a source and of a copy, and the steps of a copy
// that the shared policy (../copy_job.cpp) takes through them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "handles.h"
#include "os.h"
#include "owned_handle.h"

namespace os {

struct SourceFile::State {
  FileHandle h;
  BY_HANDLE_FILE_INFORMATION opened;  // its status when it was opened
  bool toCopy = true;                  // false: opened only to be compared, its times not asked
  // Where the handle's file pointer stands, so that reads in order need no
  // seek: a read at an offset of its own costs Wine a seek and a status
  // query on every call.
  mutable uint64_t position = 0;

  // Opens path for reading (see SourceFile::Open); its attributes and
  // times only when it is to be copied.
  bool Open(const char* path, bool toCopy, StopQuery stop, Error* error);
  // True when its size and last write time are those it had when opened.
  bool Unchanged() const;
  // Reads up to want bytes from offset at into buffer: false, with the
  // system's error code in *err, when the read failed (not at the end).
  bool ReadBlock(uint64_t at, void* buffer, DWORD want, DWORD* got, DWORD* err) const;
};

// The copy is written under a temporary dot-name in its day folder, held
// open by its writer with no sharing at all until it is published, so a
// cleaner's exclusive open fails on it. It is published by a rename on that
// same handle that never replaces; the new name is flushed through it with
// the few given just before it, and the copy let go then, so that no other
// run finds the named file held for longer than that.
struct CopyJob::State {
  CountedHandle<FileHandle> out;
  bool published = false;

  ~State() { Discard(); }

  // Opens the file the copy is written into, in folder.
  bool Create(const char* folder, Error* error);
  // Copies size bytes of source from its first byte, wherever earlier reads
  // left it; *arrived tells how many came (fewer when it ended early).
  bool CopyFrom(const SourceFile::State& source, uint64_t size, CopySink* sink, uint64_t* arrived, Error* error);
  // As CopyFile does: the source's last write time and attributes.
  void KeepTimesOf(const SourceFile::State& source);
  // Drops an unpublished copy, marked for deletion through its own handle,
  // so exactly the file this copy made goes, and lets the handle go.
  void Discard();

  HANDLE handle() const { return out.handle().get(); }
};

}  // namespace os
