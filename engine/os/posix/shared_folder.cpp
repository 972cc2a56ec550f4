#include "shared_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <new>

#include "at_path.h"
#include "errors.h"

namespace os {
namespace {

std::mutex sharedFoldersLock;
std::map<std::string, std::weak_ptr<SharedFolder>> sharedFolders;

}  // namespace

bool SharedFolder::FileSystem(dev_t* device) {
  struct stat st;
  if (!deviceKnown_ && fstat(fd.handle().get(), &st) == 0) {
    device_ = st.st_dev;
    deviceKnown_ = true;
  }
  *device = device_;
  return deviceKnown_;
}

SharedFolder::~SharedFolder() {
  fd.Reset();
  std::lock_guard<std::mutex> hold(sharedFoldersLock);
  auto found = sharedFolders.find(path);
  if (found != sharedFolders.end() && found->second.expired()) sharedFolders.erase(found);
}

std::shared_ptr<SharedFolder> OpenSharedFolder(const char* path, Error* error) {
  std::lock_guard<std::mutex> hold(sharedFoldersLock);
  std::weak_ptr<SharedFolder>& entry = sharedFolders[path];
  if (std::shared_ptr<SharedFolder> open = entry.lock()) return open;
  Descriptor fd = OpenPath(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!fd.ok()) {
    Fail(error, SystemError(errno, "cannot create the copy"));
    sharedFolders.erase(path);
    return nullptr;
  }
  std::shared_ptr<SharedFolder> folder(new (std::nothrow) SharedFolder(std::move(fd), path));
  if (!folder) {
    Fail(error, SystemError(ENOMEM, "cannot create the copy"));
    sharedFolders.erase(path);
    return nullptr;
  }
  entry = folder;
  return folder;
}

}  // namespace os
