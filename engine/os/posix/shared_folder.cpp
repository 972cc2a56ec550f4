#include "shared_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif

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

std::mutex refusalsLock;
std::map<dev_t, unsigned> refusals;  // Refusal bits, by file system

// The kinds of file system (statfs's f_type) on which syncfs writes out
// every file and folder entry and then flushes the device: local ones the
// kernel writes itself. A FUSE daemon or a network share is never sent
// anything by syncfs, so neither is here, nor is any kind not known.
bool BatchFlushReachesStorage(unsigned long type) {
  static const unsigned long kLocal[] = {
      0xEF53,      // ext2, ext3, ext4
      0x58465342,  // XFS
      0x9123683E,  // btrfs
      0x01021994,  // tmpfs
      0x858458F6,  // ramfs
      0xF2F52010,  // f2fs
      0x3153464A,  // JFS
      0xCA451A4E,  // bcachefs
      0x3434,      // NILFS
      0x4D44,      // FAT (the kernel's vfat and msdos)
      0x2011BAB0,  // exFAT (the kernel's)
      0x7366746E,  // NTFS (the kernel's ntfs3)
  };
  for (unsigned long local : kLocal) {
    if (type == local) return true;
  }
  return false;
}

}  // namespace

bool IsLocalDisk(const char* folder) {
#if defined(__linux__)
  Descriptor fd = OpenPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct statfs fs;
  return fd.get() >= 0 && fstatfs(fd.get(), &fs) == 0 &&
         BatchFlushReachesStorage(static_cast<unsigned long>(fs.f_type));
#else
  (void)folder;
  return false;
#endif
}

namespace {
// Copies written at once into one folder ask it from their own threads.
std::mutex fileSystemLock;
}  // namespace

bool SharedFolder::FileSystem(dev_t* device, bool* batchFlushes) {
  std::lock_guard<std::mutex> hold(fileSystemLock);
  if (!known_) {
    struct stat st;
    if (fstat(fd.handle().get(), &st) != 0) return false;
#if defined(__linux__)
    struct statfs fs;
    if (fstatfs(fd.handle().get(), &fs) != 0) return false;
    batchFlushes_ = BatchFlushReachesStorage(static_cast<unsigned long>(fs.f_type));
#endif
    device_ = st.st_dev;
    known_ = true;
  }
  *device = device_;
  *batchFlushes = batchFlushes_;
  return true;
}

bool SharedFolder::RenamesExclusively() {
  if (renamesExclusively_ < 0) renamesExclusively_ = RenamesOnlyAfterLooking(path.c_str()) ? 0 : 1;
  return renamesExclusively_ == 1;
}

bool RefusedBefore(SharedFolder& folder, Refusal what) {
  dev_t device;
  bool batch;
  if (!folder.FileSystem(&device, &batch)) return false;
  std::lock_guard<std::mutex> hold(refusalsLock);
  const auto found = refusals.find(device);
  return found != refusals.end() && (found->second & static_cast<unsigned>(what)) != 0;
}

void NoteRefused(SharedFolder& folder, Refusal what) {
  dev_t device;
  bool batch;
  if (!folder.FileSystem(&device, &batch)) return;
  std::lock_guard<std::mutex> hold(refusalsLock);
  refusals[device] |= static_cast<unsigned>(what);
}

bool SharedFolder::ServesRequestsAtOnce() {
  dev_t device;
  bool batch = false;
  // A local file system's (one syncfs reaches its storage) is no share:
  // the mount table is not read for it.
  if (servesAtOnce_ < 0 && FileSystem(&device, &batch) && batch) servesAtOnce_ = 0;
  if (servesAtOnce_ < 0) servesAtOnce_ = os::ServesRequestsAtOnce(path.c_str()) ? 1 : 0;
  return servesAtOnce_ == 1;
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
