/*
 * Gives tests a folder of their own on the real file system and the helpers to fill, read and
 * remove it. The constructor creates the folder under the system's temporary directory and aborts
 * the process when it can't, so a living TempDir has a folder that was really made. The destructor
 * hands that path to RemoveTree. Folder creation and removal are written once for Windows and once
 * for POSIX, while joining, reading and writing are shared.
 */
#include "temp_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "os.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testing_support {

std::string JoinPath(const std::string& folder, const std::string& relative) {
  std::string joined = folder;
  // An empty folder gets no separator, so the result stays relative.
  if (!joined.empty() && joined.back() != os::kSeparator) joined += os::kSeparator;
  for (char c : relative) joined += (c == '/') ? os::kSeparator : c;
  return joined;
}

std::string TempDir::operator/(const std::string& relative) const { return JoinPath(path_, relative); }

#ifdef _WIN32

TempDir::TempDir() {
  char base[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, base);
  // GetTempPathA's result ends in a backslash, and so does the fallback, so the name can be
  // appended directly. A return of MAX_PATH or more means that the buffer was too small.
  std::string root = (n > 0 && n < MAX_PATH) ? std::string(base, n) : std::string(".\\");
  static unsigned counter = 0;
  for (;;) {
    std::string candidate = root + "zt" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++);
    // Creating the folder is itself the test that the name is free, so processes can't end up
    // sharing one.
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    // Only a taken name is worth another try; any other error would repeat forever.
    if (GetLastError() != ERROR_ALREADY_EXISTS) std::abort();
  }
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) return (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
  size_t cut = path.find_last_of('\\');
  // The last backslash of "C:\a" is at 2, so the recursion stops before the drive root.
  if (cut != std::string::npos && cut > 2 && !MakeFolders(path.substr(0, cut))) return false;
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveTree(const std::string& path) {
  DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return true;
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    // DeleteFileA refuses read-only files, so the attribute is cleared first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != 0;
  }
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((path + "\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      // Names the code page can't hold are reached by their short form.
      if (name.find('?') != std::string::npos && data.cAlternateFileName[0]) name = data.cAlternateFileName;
      // A failure here isn't passed on directly: whatever stays makes the RemoveDirectoryA below
      // fail, as it needs an empty folder.
      RemoveTree(path + "\\" + name);
    } while (FindNextFileA(h, &data));
    // The search handle holds the folder open and must go before the folder can be removed.
    FindClose(h);
  }
  return RemoveDirectoryA(path.c_str()) != 0;
}

#else

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/zorvane-test-XXXXXX";
  // mkdtemp creates the folder and overwrites the six X in place, so path_ is taken afterwards.
  if (!mkdtemp(&templ[0])) std::abort();
  path_ = templ;
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t cut = path.find_last_of('/');
  // For "/a" the cut is 0 and the recursion stops, as an empty path would give false.
  if (cut != std::string::npos && cut > 0 && !MakeFolders(path.substr(0, cut))) return false;
  // EEXIST covers a folder made in the meantime and a trailing slash: for "a/b/" the recursion has
  // already made "a/b".
  return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool RemoveTree(const std::string& path) {
  auto remove_one = [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); };
  // FTW_DEPTH visits contents before their folder, and FTW_PHYS removes links without following
  // them. The first failed removal ends the walk; a missing path gives false.
  return nftw(path.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

#endif

TempDir::~TempDir() { RemoveTree(path_); }

bool WriteFile(const std::string& path, const std::string& bytes) {
  size_t cut = path.find_last_of(os::kSeparator);
  if (cut != std::string::npos && cut > 0) MakeFolders(path.substr(0, cut));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that it runs even after a short write; buffered bytes may fail only
  // there.
  return std::fclose(f) == 0 && ok;
}

bool ReadFile(const std::string& path, std::string* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
  // fread gives 0 at the end and on an error alike, so the stream is asked before it is closed.
  // After an error bytes holds what was read so far.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace testing_support
