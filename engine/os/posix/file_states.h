// The POSIX side's state of a source and of a copy, and the steps of a copy
// that the shared policy (../copy_job.cpp) takes through them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "descriptor.h"
#include "handles.h"
#include "os.h"
#include "shared_folder.h"

namespace os {

struct SourceFile::State {
  Descriptor fd;
  struct stat opened;  // its status when it was opened
  bool toCopy = true;   // false: opened only to be compared

  // Opens path for reading (see SourceFile::Open); one fstat tells all,
  // whether it is to be copied or only compared.
  bool Open(const char* path, bool toCopy, StopQuery stop, Error* error);
  // True when its size and write time are those it had when it was opened.
  bool Unchanged() const;
};

// A copy is written to an unnamed file (O_TMPFILE) where the file system
// has them: a copy killed part-way leaves nothing at all. Elsewhere it is
// written under a temporary dot-name, which its writer holds an exclusive
// lock on from before its first byte until it is published or removed; a
// leftover is removed only by whoever takes that lock, which a live
// writer never gives up.
// The copy's descriptor is closed once it is named: from then on only its
// folder's handle is needed, to put the name on disk.
struct CopyJob::State {
  std::shared_ptr<SharedFolder> folder;
  CountedHandle<Descriptor> fd;
  std::string tempName;  // empty for an unnamed file
  bool published = false;
  // Named by a link, its temporary name still a second name of the copy.
  bool tempLinked = false;
  std::string name;  // its archive name in folder, once published
  // Closed before it was named, under tempName still (a reservation's
  // naming, which some shares refuse for an open file).
  bool closed = false;

  ~State() { Discard(); }

  // Opens the file the copy is written into, in folder.
  bool Create(const char* folderPath, Error* error);
  // Copies size bytes of source from its first byte, wherever earlier reads
  // left it; *arrived tells how many came (fewer when it ended early).
  bool CopyFrom(const SourceFile::State& source, uint64_t size, CopySink* sink, uint64_t* arrived, Error* error);
  // The copy keeps the source's modification time, as the Windows copy does.
  void KeepTimesOf(const SourceFile::State& source);
  // Drops an unpublished copy: an unnamed file vanishes with its handle; a
  // named one is removed once closed, if its name still led to it.
  void Discard();

  // Removes the temporary name of a copy named by a link, the file closed.
  // A FUSE daemon is told of the close after it happens, and keeps a name
  // removed from a file it still sees open as a hidden second name
  // (".fuse_hidden..."): there the name goes only after a flush of the
  // folder has passed through the daemon (SyncCopies). True when there was
  // one.
  bool RemoveLinkedTemp();
  // Closes the copy before it is named, its name kept.
  void CloseNamed();
  // Removes the temporary name of a copy closed unnamed.
  void RemoveClosedTemp();
  // Names the copy to (in its folder) by a reservation, where neither a
  // link nor a rename can refuse to replace (copy_job.cpp).
  bool ReserveAndRename(const char* to, StopQuery stop, Error* error);

  int folderFd() const { return folder ? folder->fd.handle().get() : -1; }

 private:
  bool OpenUnnamed(Error* error);
  bool OpenNamed(Error* error);
  bool NameByReservation(const char* to, Error* error);
};

}  // namespace os
