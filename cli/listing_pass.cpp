/*
 * Walks the given paths depth first and adds up files and bytes, reporting the running file count
 * after each file. One Lister serves the whole list, so its totals and visited folders carry over
 * from path to path. The archive root is looked up once, at construction.
 */
#include "listing_pass.h"

#include <set>

#include "archive_path.h"
#include "drop_state.h"
#include "os.h"

namespace {

class Lister {
 public:
  Lister(bool skipArchive, ListingProgress progress, void* context)
      : progress_(progress), context_(context) {
    char root[kPathBufferSize];
    if (skipArchive && MakeArchivePath("", root)) archiveRoot_ = root;
  }

  void Visit(const std::string& path) {
    if (g_nDropState.load() == DROP_STOPPING) return;
    if (!archiveRoot_.empty() && os::SamePath(path.c_str(), archiveRoot_.c_str())) return;
    if (!os::IsFolder(path.c_str())) {
      uint64_t size = 0;
      if (os::GetFileSize(path.c_str(), &size)) totals_.bytes += size;
      ++totals_.files;
      if (progress_) progress_(totals_.files, context_);
      return;
    }
    os::FolderId id;
    // Given A and A/B, B is walked once in either order; a folder whose id cannot be read is
    // walked without this guard.
    if (os::GetFolderId(path.c_str(), &id) && !visited_.insert(id).second) return;
    std::string pattern = path + os::kSeparator + "*.*";
    os::FolderSearch search;
    if (!search.Start(pattern.c_str())) return;
    bool more;
    do {
      more = search.Next();
      // The name is used even when Next returns false, so the last entry is not lost.
      const char* name = search.Name();
      if (name[0] != '.' && name[0] != '\0') Visit(path + os::kSeparator + name);
    } while (more);
  }

  const ListingTotals& Totals() const { return totals_; }

 private:
  ListingProgress progress_;
  void* context_;
  std::string archiveRoot_;
  std::set<os::FolderId> visited_;
  ListingTotals totals_;
};

}  // namespace

ListingTotals ListFiles(const std::vector<std::string>& paths, bool skipArchive, ListingProgress progress,
                        void* context) {
  Lister lister(skipArchive, progress, context);
  for (const std::string& path : paths) lister.Visit(path);
  return lister.Totals();
}
