#include "archive_setup.h"

#include "ansi_path.h"
#include "archive_path.h"
#include "console.h"
#include "os.h"

namespace {

// The longest name the filing can give a photo below the root (only its
// length matters).
const char kLongestPhotoPath[] = "2100/12/31/21001231-235959-999.jpg";

// Hands a named folder to the engine as its full path.
bool NameRoot(const char* folder, ArchiveUse use, std::string* error) {
  if (use == ArchiveUse::kFile && !os::PathExists(folder)) os::CreateFolder(folder);
  std::string full;
  if (!console::FullPath(folder, &full)) {
    *error = std::string(use == ArchiveUse::kVerify ? "no archive folder at " : "cannot make archive folder ") + folder;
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

  char rootPath[PATH_BUFFER_SIZE];
  char longest[PATH_BUFFER_SIZE];
  if (!MakeArchivePath("", rootPath) || !MakeArchivePath(kLongestPhotoPath, longest)) {
    *error = std::string("archive folder path too long for photo names: ") + (folder ? folder : "photo");
    return false;
  }
  *root = rootPath;
  if (use == ArchiveUse::kFile) EnsureArchiveRoot();
  if (os::IsFolder(rootPath)) return true;
  // A dry run goes on where a real run would make the root.
  if (use == ArchiveUse::kDryRun && !os::PathExists(rootPath)) {
    const char* last = ansi_path::FindLast(rootPath, os::kSeparator);
    std::string parent(rootPath, last && last != rootPath ? last - rootPath : 1);
    if (last && os::IsFolder(parent.c_str())) return true;
  }
  *error = std::string(use == ArchiveUse::kVerify ? "no archive folder at " : "cannot make archive folder ") + rootPath;
  return false;
}
