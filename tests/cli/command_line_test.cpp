// The command line split as the system splits it: each line of the table
// goes through CommandLineToArgvW too, and both must give the same
// arguments.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

// An empty result means the system call failed, since a successful split holds at least the
// program name.
std::vector<std::wstring> SystemSplit(const wchar_t* line) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(line, &count);
  std::vector<std::wstring> arguments;
  if (!wide) return arguments;
  for (int i = 0; i < count; ++i) arguments.emplace_back(wide[i]);
  // The pointer array and its strings share one block, so this single call frees them all, and
  // only after the loop has copied them.
  LocalFree(wide);
  return arguments;
}

TEST(SplitCommandLine, SplitsAsTheSystemDoes) {
  const wchar_t* const lines[] = {
      L"zorvane-file.exe",
      L"zorvane-file.exe   ",
      L"zorvane-file.exe -v a b",
      L"\"C:\\Program Files\\Zorvane\\zorvane-file.exe\" -n \"Z:\\photos from 2013\"",
      L"C:\\tools\\z\"x\".exe a",
      L"\"unclosed program name",
      L"p \"a\\\"b\"",
      L"p a\\\\\\\"b",
      L"p \"a\\\\\"b c\"",
      L"p \"C:\\some folder\\\\\"",
      L"p \\\\server\\share\\ end\\",
      L"p \"\" \"\"",
      L"p a\"\"b",
      L"p \"a\"\"b\"",
      L"p \"\"\"a\"\"\"",
      L"p \"\"\"\"\"\"\" x",
      L"p\t\"tab\"\targ",
      L"p \"unclosed quote \\\"",
      L"p caf\u00e9 \u65e5\u672c \U0001F4F7",
  };
  for (const wchar_t* line : lines) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(line)));
    const std::vector<std::wstring> expected = SystemSplit(line);
    // Stops here if the system's split failed, so that two empty lists can't pass as agreement.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(SplitCommandLine(line), expected);
  }
}

}  // namespace
