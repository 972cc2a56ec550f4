// Real files and folders for tests: a private temporary folder per test,
// removed with everything in it when the object goes.
#pragma once

#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's full path, without a trailing separator.
  const std::string& path() const { return path_; }
  // path() + separator + relative (relative may hold '/' on every platform).
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

// Joins with the platform's separator; '/' in relative becomes that separator.
std::string JoinPath(const std::string& folder, const std::string& relative);

// Whole-file helpers. WriteFile makes missing parent folders.
bool WriteFile(const std::string& path, const std::string& bytes);
bool ReadFile(const std::string& path, std::string* bytes);
bool MakeFolders(const std::string& path);
bool RemoveTree(const std::string& path);

}  // namespace testing_support
