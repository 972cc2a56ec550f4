// A day folder's handle, shared by every copy in flight into it and closed
// with the last of them (the folder is what a name is flushed through).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>

#include "counted_handle.h"
#include "descriptor.h"
#include "os.h"

namespace os {

struct SharedFolder {
  SharedFolder(Descriptor folder, std::string folderPath) : fd(std::move(folder)), path(std::move(folderPath)) {}
  CountedHandle<Descriptor> fd;
  std::string path;
  // The file system it is on, asked once: a descriptor never moves.
  bool FileSystem(dev_t* device);
  ~SharedFolder();

 private:
  bool deviceKnown_ = false;
  dev_t device_ = 0;
};

// The handle of the folder at path, opened now or shared with the copies
// already in flight into it.
std::shared_ptr<SharedFolder> OpenSharedFolder(const char* path, Error* error);

}  // namespace os
