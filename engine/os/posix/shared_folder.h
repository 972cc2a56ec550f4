// A day folder's handle, shared by every copy in flight into it and closed
// with the last of them (the folder is what a name is flushed through).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>

#include "handles.h"
#include "descriptor.h"
#include "os.h"

namespace os {

struct SharedFolder {
  SharedFolder(Descriptor folder, std::string folderPath) : fd(std::move(folder)), path(std::move(folderPath)) {}
  CountedHandle<Descriptor> fd;
  std::string path;
  // The file system it is on, asked once: a descriptor never moves.
  // *batchFlushes tells whether one syncfs puts what was written through
  // it on the storage: true only for the local kinds known to; false for
  // FUSE, network shares and any kind not known (their copies and folders
  // are flushed one by one, through the mount).
  bool FileSystem(dev_t* device, bool* batchFlushes);
  // True when a rename that refuses to replace is exclusive there, asked once.
  bool RenamesExclusively();
  // True when its file system serves several requests at once, so that
  // steps taken together overlap their round trips, asked once.
  bool ServesRequestsAtOnce();
  ~SharedFolder();

 private:
  bool known_ = false;
  dev_t device_ = 0;
  bool batchFlushes_ = false;
  int renamesExclusively_ = -1;  // not asked yet
  int servesAtOnce_ = -1;
};

// What a file system refused once for want of the feature, asked of it no
// more in this run: on a share each refusal costs a round trip a photo.
enum class Refusal : unsigned { kUnnamedFile = 1, kRenameNoReplace = 2, kLink = 4 };
// True when folder's file system refused what before, in this run.
bool RefusedBefore(SharedFolder& folder, Refusal what);
void NoteRefused(SharedFolder& folder, Refusal what);

// True when the mount path lies on takes a rename that refuses to replace
// but does not make it exclusive (gvfsd-fuse): told by the mount table
// (flushes.cpp).
bool RenamesOnlyAfterLooking(const char* path);

// Flushes folder through the mount (flushes.cpp).
bool FlushFolder(const SharedFolder& folder, Error* error);

// Puts the names given in folder on the storage through the mount, named
// one of them (flushes.cpp): where no syncfs reaches the storage.
bool FlushNamesIn(const SharedFolder& folder, const std::string& named, Error* error);

// True when the mount path lies on is a network share whose requests
// overlap when made together (sshfs): told by the mount table
// (flushes.cpp). The FUSE daemons of local disks (fuse2fs, exfat-fuse,
// ntfs-3g) and the kinds not measured keep one copy at a time.
bool ServesRequestsAtOnce(const char* path);

// The handle of the folder at path, opened now or shared with the copies
// already in flight into it.
std::shared_ptr<SharedFolder> OpenSharedFolder(const char* path, Error* error);

}  // namespace os
