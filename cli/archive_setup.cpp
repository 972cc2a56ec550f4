#include "archive_setup.h"

#include "ansi_path.h"
#include "archive_path.h"
#include "console.h"
#include "os.h"

namespace {

// The longest name the filing can give a photo below the root (only its
// length matters).
const char kLongestPhotoPath[] = "2100/12/31/21001231-235959-999.jpg";

std::string Refusal(ArchiveUse use, const std::string& folder, const std::string& why) {
  return (use == ArchiveUse::kVerify ? "no archive folder at " : "cannot make archive folder ") + folder + ": " +
         why;
}

// Makes folder unless something stands there already; a folder that another
// run made meanwhile will do. False, with the system's reason, otherwise.
bool MakeFolderUnlessThere(const char* folder, std::string* why) {
  os::Error error;
  if (os::PathExists(folder) || os::CreateFolder(folder, &error)) return true;
  *why = error.reason();
  return os::IsFolder(folder);
}

// Why no folder stands at path, where a folder was looked for.
std::string WhyNoFolder(const char* path) {
  return os::PathExists(path) ? "a file, not a folder, stands there" : "no such folder";
}

// Hands a named folder to the engine as its full path.
bool NameRoot(const char* folder, ArchiveUse use, std::string* error) {
  std::string why;
  if (use == ArchiveUse::kFile && !MakeFolderUnlessThere(folder, &why)) {
    *error = Refusal(use, folder, why);
    return false;
  }
  std::string full;
  os::Error unresolved;
  if (!os::FullPath(folder, &full, &unresolved)) {
    // A missing folder resolves only when its parent does.
    *error = Refusal(use, folder,
                     os::PathExists(folder)        ? unresolved.reason()
                     : use == ArchiveUse::kVerify ? WhyNoFolder(folder)
                                                  : "its parent folder does not exist");
    return false;
  }
  SetArchiveRoot(full.c_str());
  return true;
}

}  // namespace

bool SetUpArchive(const char* archiveOption, ArchiveUse use, std::string* root, std::string* error) {
  const char* folder = archiveOption ? archiveOption : console::DefaultArchive();
  if (folder) {
    if (!NameRoot(folder, use, error)) return false;
  } else {
    SetArchiveRoot(nullptr);
  }

  char rootPath[kPathBufferSize];
  char longest[kPathBufferSize];
  if (!MakeArchivePath("", rootPath) || !MakeArchivePath(kLongestPhotoPath, longest)) {
    *error = std::string("archive folder path too long for photo names: ") + (folder ? folder : "photo");
    return false;
  }
  *root = rootPath;
  std::string why;
  if (use == ArchiveUse::kFile && !MakeFolderUnlessThere(rootPath, &why)) {
    *error = Refusal(use, rootPath, why);
    return false;
  }
  if (os::IsFolder(rootPath)) return true;
  // A dry run goes on where a real run would make the root.
  if (use == ArchiveUse::kDryRun && !os::PathExists(rootPath)) {
    const char* last = ansi_path::FindLast(rootPath, os::kSeparator);
    std::string parent(rootPath, last && last != rootPath ? last - rootPath : 1);
    if (last && os::IsFolder(parent.c_str())) return true;
    *error = Refusal(use, rootPath, "its parent folder " + parent + " does not exist");
    return false;
  }
  *error = Refusal(use, rootPath, WhyNoFolder(rootPath));
  return false;
}
