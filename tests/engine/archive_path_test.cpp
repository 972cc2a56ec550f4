// The archive root a front end names: the filing goes there, and the walk
// passes over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_path.h"
#include "jpeg_fixture.h"
#include "test_archive.h"
#include "walker.h"

using testing_support::Contents;
using testing_support::FileUnchanged;
using testing_support::JoinPath;
using testing_support::kDate;
using testing_support::kFirstName;
using testing_support::MakePhoto;
using testing_support::TestArchive;

namespace {

// A front end may name the archive root; filing then goes there, and the
// walker passes over that root instead of the one beside the program.
TEST(ArchiveRoot, ANamedRootTakesTheFilingAndIsNotWalked) {
  TestArchive archive;
  const std::string named = archive.dir() / "named archive";
  SetArchiveRoot(named.c_str());
  EXPECT_TRUE(EnsureArchiveRoot());
  std::string source = archive.Source("p.jpg", MakePhoto(kDate));
  EXPECT_TRUE(FileUnchanged(archive, source));
  EXPECT_EQ(Contents(JoinPath(named, kFirstName)), Contents(source));
  EXPECT_EQ(archive.CountFiles(), 0u);

  archive.filed.clear();
  std::vector<char> buffer(named.begin(), named.end());
  buffer.push_back('\0');
  {
    ScopedDrop scope(archive.Settings());
    ProcessPath(buffer.data());
  }
  EXPECT_TRUE(archive.filed.empty());
}

}  // namespace
