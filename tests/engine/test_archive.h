// A private archive for one test: the program's path is pointed into a
// temporary folder, so the archive root is <temp>/photo, and every filing
// outcome of a drop opened with its settings is recorded. Everything goes
// back to its default afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "drop.h"
#include "filing_observer.h"
#include "temp_dir.h"

namespace testing_support {

class TestArchive {
 public:
  struct Filed {
    std::string path;
    FilingOutcome outcome;
    FilingReason reason;
    std::string detail;
    std::string archivePath;
  };

  // makeRoot: make the archive root as the window does at start.
  explicit TestArchive(bool makeRoot = true);
  ~TestArchive();
  TestArchive(const TestArchive&) = delete;
  TestArchive& operator=(const TestArchive&) = delete;

  const TempDir& dir() const { return dir_; }
  std::string root() const { return dir_ / "photo"; }
  // A path below the root ('/' may separate its parts).
  std::string At(const std::string& belowRoot) const { return JoinPath(root(), belowRoot); }
  // Writes a source file below <temp>/src and answers its path.
  std::string Source(const std::string& name, const std::string& bytes) const;
  // The number of files anywhere below the root.
  size_t CountFiles() const;

  // The settings of a drop that reports to this archive.
  DropSettings Settings();

  // What FilePhoto made of each file, in order.
  std::vector<Filed> filed;
  // Called from inside the filing, after each outcome is recorded.
  std::function<void()> onFiled;

 private:
  static void Observe(const FilingReport& report, void* context);

  TempDir dir_;
};

// The form a path reaches the filing in: where case does not count, the
// walker lowers an upper-case first letter.
std::string Walked(std::string path);

// Reads a whole file; empty when it can't be read.
std::string Contents(const std::string& path);

// The capture date of the filing tests' photos, and the archive name the
// first photo of that second takes.
extern const char kDate[];
extern const char kFirstName[];

// Files source as a drop of its own, reported to archive, and checks that
// the source is left exactly as it was; answers what FilePhoto answered.
bool FileUnchanged(TestArchive& archive, const std::string& source);

}  // namespace testing_support
