/*
 * Gives each engine test an archive of its own in a temporary folder and records what the filing
 * reports. The constructor and destructor set and reset state shared by the whole program, so two
 * archives must not be alive at once. Settings passes the filing a pointer to the archive, and
 * Observe turns it back into the object whose list it appends to.
 */
#include "test_archive.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "app_path.h"
#include "archive_path.h"
#include "drop_state.h"
#include "filing.h"
#include "os.h"
#include "seam_settings.h"

namespace testing_support {

TestArchive::TestArchive(bool makeRoot) {
  UseProgramPath((dir_ / "zorvane.exe").c_str());
  if (makeRoot) EnsureFolder("photo");
}

TestArchive::~TestArchive() {
  SetArchiveRoot(nullptr);
  UseProgramPath("");
  // A test may set this to stop a walk; the next one must start from idle.
  g_nDropState = DROP_IDLE;
}

DropSettings TestArchive::Settings() {
  DropSettings settings;
  settings.observer = &TestArchive::Observe;
  // Not owned: the archive must outlive every drop opened with these settings.
  settings.observerContext = this;
  return settings;
}

std::string TestArchive::Source(const std::string& name, const std::string& bytes) const {
  std::string path = dir_ / ("src/" + name);
  WriteFile(path, bytes);
  return path;
}

size_t TestArchive::CountFiles() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  size_t count = 0;
  // A root that was never made sets ec, so the count is 0.
  for (fs::recursive_directory_iterator it(root(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) ++count;
  }
  return count;
}

void TestArchive::Observe(const FilingReport& report, void* context) {
  auto* self = static_cast<TestArchive*>(context);
  self->filed.push_back({report.path, report.outcome, report.reason, report.detail, report.archivePath});
  // Runs after the push, so a callback already sees the current outcome in filed.
  if (self->onFiled) self->onFiled();
}

std::string Walked(std::string path) {
  if (os::kPathsIgnoreCase && std::isupper(static_cast<unsigned char>(path[0]))) {
    path[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
  }
  return path;
}

std::string Contents(const std::string& path) {
  std::string bytes;
  return ReadFile(path, &bytes) ? bytes : std::string();
}

const char kDate[] = "2013:07:05 09:08:07";
const char kFirstName[] = "2013/07/05/20130705-090807-00.jpg";

bool FileUnchanged(TestArchive& archive, const std::string& source) {
  std::string before = Contents(source);
  bool filed = FilePhoto(source.c_str(), archive.Settings());
  EXPECT_EQ(Contents(source), before) << source;
  return filed;
}

}  // namespace testing_support
