/*
 * Keeps one entry per folder, made by Read on first use, into which sums, names and the read-back
 * answer are filled as each is asked for. Entries are never erased and map nodes don't move, so
 * the references and pointers handed out last as long as the index.
 */
#include "held_content.h"

#include <algorithm>

#include "file_sum.h"
#include "sum_store.h"

namespace {

constexpr size_t kSourcesKept = 16;

}  // namespace

ContentIndex::Folder& ContentIndex::Read(const std::string& folder) {
  auto found = folders_.find(folder);
  if (found != folders_.end()) return found->second;
  // Made before the sums are read, so a folder whose read fails keeps an empty entry and is not
  // tried again.
  Folder& read = folders_[folder];
  ManifestText kept;
  if (ReadDayFolderSums(folder, &kept)) {
    for (const SumLine& sum : kept.sums) read.sums.emplace(sum.name, sum.hex);
  }
  return read;
}

const std::map<std::string, std::string>& ContentIndex::SumsIn(const std::string& folder) { return Read(folder).sums; }

const std::string* ContentIndex::SumOf(const std::string& folder, const std::string& name) {
  const std::map<std::string, std::string>& sums = SumsIn(folder);
  const auto found = sums.find(name);
  return found == sums.end() ? nullptr : &found->second;
}

void ContentIndex::Note(const std::string& folder, const std::string& name, const std::string& hex) {
  // An unread folder is passed over: an entry made here would keep Read from ever loading its kept
  // sums.
  auto found = folders_.find(folder);
  // The first sum a name was given stands, as in the manifest.
  if (found != folders_.end()) found->second.sums.emplace(name, hex);
}

bool ContentIndex::ReadBackIsCostly(const std::string& folder) {
  Folder& read = Read(folder);
  if (read.readBackCostly < 0) read.readBackCostly = os::IsLocalDisk(folder.c_str()) ? 0 : 1;
  return read.readBackCostly == 1;
}

const std::vector<std::string>& ContentIndex::NamesIn(const std::string& folder) {
  Folder& read = Read(folder);
  if (!read.listed) {
    read.names = os::FolderNames(folder);
    std::sort(read.names.begin(), read.names.end());
    read.listed = true;
  }
  return read.names;
}

bool ContentIndex::SumOfSource(const char* path, os::SourceFile& source, std::string* hex) {
  for (const SourceSum& known : sources_) {
    if (known.path == path && known.size == source.Size()) {
      *hex = known.hex;
      return true;
    }
  }
  if (!::SumOfSource(source, hex)) return false;
  // At sixteen the oldest gives way; a source that failed to read never gets here.
  if (sources_.size() == kSourcesKept) sources_.erase(sources_.begin());
  sources_.push_back(SourceSum{path, source.Size(), *hex});
  return true;
}
