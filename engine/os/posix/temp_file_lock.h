// The lock that keeps a named temporary copy from its cleaner: its writer
// takes it before the copy's first byte and holds it until the copy is
// named or removed; a leftover is removed only by whoever takes it.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>

namespace os {

// A temporary name of this process's own, never given out twice by it.
std::string OwnTempName();

// renameat within dir, tried again for a moment while it fails with EBUSY:
// an SMB server refuses to rename a file another client has open, as one
// does to read a reservation. 0, or -1 with errno set.
int RenameInFolder(int dir, const char* from, const char* to);

// True when fd is the file that name in dir leads to.
bool NameLeadsTo(int dir, const char* name, int fd);

// Takes the lock of fd, opened as name in dir, without waiting: true when
// no one held it and name still leads to fd (a cleaner may have removed the
// name before the lock was had).
bool LockTempFile(int dir, const char* name, int fd);

// Removes, in dir, the hidden names (".fuse_hidden...") a FUSE daemon gave
// the files given by inode when their names were removed: it hides a name
// removed from a file it still sees open, and when that removal crosses
// the file's close, keeps the hidden name for good. The files are closed
// by then, so the removal is final.
void RemoveHiddenNames(int dir, const char* path, const std::set<ino_t>& files);

}  // namespace os
