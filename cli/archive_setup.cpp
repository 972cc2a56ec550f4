#include "archive_setup.h"

#include "archive_path.h"
#include "console.h"
#include "os.h"

namespace {

// The longest name the filing can give a photo below the root (only its
// length matters).
const char kLongestPhotoPath[] = "2100/12/31/21001231-235959-999.jpg";

}  // namespace

bool SetUpArchive(const char* archiveOption, std::string* error) {
  if (archiveOption) {
    if (!os::PathExists(archiveOption)) os::CreateFolder(archiveOption);
    std::string full;
    if (!os::IsFolder(archiveOption) || !console::FullPath(archiveOption, &full)) {
      *error = std::string("cannot make archive folder ") + archiveOption;
      return false;
    }
    SetArchiveRoot(full.c_str());
  } else {
    SetArchiveRoot(nullptr);
  }

  const char* named = archiveOption ? archiveOption : "photo";
  char root[PATH_BUFFER_SIZE];
  char longest[PATH_BUFFER_SIZE];
  if (!MakeArchivePath("", root) || !MakeArchivePath(kLongestPhotoPath, longest)) {
    *error = std::string("archive folder path too long for photo names: ") + named;
    return false;
  }
  EnsureArchiveRoot();
  if (!os::IsFolder(root)) {
    *error = std::string("cannot make archive folder ") + root;
    return false;
  }
  return true;
}
