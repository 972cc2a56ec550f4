// Paths beside the program: a folder name joined to the program's own
// folder, and a join that does not fit, which fails rather than cuts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_path.h"
#include "os.h"
#include "seam_settings.h"
#include "temp_dir.h"

using testing_support::TempDir;
using testing_support::UseProgramPath;

namespace {

TEST(AppPath, JoinsTheProgramFolderAndFailsRatherThanCut) {
  TempDir dir;
  const std::string folder = dir.path() + os::kSeparator;
  const std::string fits(259 - folder.size(), 'r');  // 259 bytes joined
  const std::string over(260 - folder.size(), 'r');
  struct Case {
    std::string program;
    std::string relative;
    bool made;
    std::string joined;
  };
  std::vector<Case> cases = {
      {folder + "zorvane.exe", "photo", true, folder + "photo"},
      {"zorvane.exe", "photo", true, "photo"},
      {folder + "zorvane.exe", fits, true, folder + fits},
      {folder + "zorvane.exe", over, false, ""},
      {std::string(300, 'p'), "photo", false, ""},  // a program path that can't be had
  };
#ifdef _WIN32
  // '/' counts only where no backslash is.
  cases.push_back({"C:/x/zorvane.exe", "photo", true, "C:/x/photo"});
  cases.push_back({"C:\\x\\y/zorvane.exe", "photo", true, "C:\\x\\photo"});
#else
  cases.push_back({"/x\\y/zorvane", "photo", true, "/x\\y/photo"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " + " + c.relative);
    UseProgramPath(c.program.c_str());
    char joined[kPathBufferSize];
    EXPECT_EQ(MakeAppPath(c.relative.c_str(), joined), c.made);
    if (c.made) {
      EXPECT_EQ(std::string(joined), c.joined);
    }
  }
  UseProgramPath("");
}

}  // namespace
