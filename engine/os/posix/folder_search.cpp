// The folder search on the POSIX side: the listing is taken whole, in
// NTFS's order, so photos of one second are numbered alike on every file
// system.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "at_path.h"
#include "errors.h"
#include "folder_listing.h"
#include "read_folder.h"

namespace os {
namespace {

// The order NTFS keeps a folder's names in: ordinal, with letters compared
// as capitals. Names that differ only in case (which NTFS can't hold) fall
// back to their bytes, so the order is total.
bool NtfsOrder(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

bool FolderSearch::Start(const char* pattern, Error* error) {
  Close();
  // The pattern is "<folder>/*.*"; every entry matches it.
  const char* tail = std::strrchr(pattern, '/');
  if (!tail || std::strcmp(tail, "/*.*") != 0) return false;
  std::string folder(pattern, static_cast<size_t>(tail - pattern));
  if (folder.empty()) folder = "/";
  Descriptor fd = OpenPath(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!fd.ok()) return Fail(error, SystemError(errno, "cannot list", folder.c_str()));
  state_.reset(new (std::nothrow) State);
  if (!state_) return Fail(error, SystemError(ENOMEM, "cannot list", folder.c_str()));
  std::vector<std::string> names;
  std::vector<EntryKind> kinds;
  ReadFolder(fd.get(), folder.c_str(), &names, error, &kinds);
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&names](size_t a, size_t b) { return NtfsOrder(names[a], names[b]); });
  state_->names.reserve(names.size());
  state_->kinds.reserve(names.size());
  for (size_t i : order) {
    state_->names.push_back(std::move(names[i]));
    state_->kinds.push_back(kinds[i]);
  }
  if (state_->names.empty()) {
    Close();
    return false;
  }
  return true;
}

}  // namespace os
