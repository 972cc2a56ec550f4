// The seam's own promises, on real files: the search's find-next semantics
// and the copy that never replaces.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "os.h"
#include "temp_dir.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(FolderSearch, ListsEveryEntryAndKeepsTheLastOneCurrent) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "a.jpg", "a"));
  ASSERT_TRUE(WriteFile(dir / "b", "b"));
  ASSERT_TRUE(WriteFile(dir / "sub/c", "c"));

  os::FolderSearch search;
  ASSERT_TRUE(search.Start((dir / "*.*").c_str()));
  std::set<std::string> names;
  bool more;
  do {
    more = search.Next();
    names.insert(search.Name());
  } while (more);
  names.erase(".");
  names.erase("..");
  EXPECT_EQ(names, (std::set<std::string>{"a.jpg", "b", "sub"}));
}

TEST(FolderSearch, FailsForAMissingFolder) {
  TempDir dir;
  os::FolderSearch search;
  EXPECT_FALSE(search.Start((dir / "missing/*.*").c_str()));
}

TEST(CopyNew, CopiesOnceAndNeverReplaces) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "src", "new bytes"));
  ASSERT_TRUE(WriteFile(dir / "held", "old"));

  EXPECT_EQ(os::CopyNew((dir / "src").c_str(), (dir / "copy").c_str()), os::CopyResult::kCopied);
  EXPECT_EQ(os::CopyNew((dir / "src").c_str(), (dir / "held").c_str()), os::CopyResult::kExists);
  EXPECT_EQ(os::CopyNew((dir / "missing").c_str(), (dir / "other").c_str()), os::CopyResult::kFailed);

  std::string bytes;
  ASSERT_TRUE(ReadFile(dir / "copy", &bytes));
  EXPECT_EQ(bytes, "new bytes");
  ASSERT_TRUE(ReadFile(dir / "held", &bytes));
  EXPECT_EQ(bytes, "old");
  EXPECT_FALSE(os::PathExists((dir / "other").c_str()));
}
