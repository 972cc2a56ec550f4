// zorvane-file: files photos and folders into the archive from the command
// line, through the same walker and filing as a drop onto the window, and
// checks an archive.
#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "exit_status.h"
#include "filing_run.h"
#include "options.h"
#include "verify_run.h"
#include "visible_text.h"

int main(int argc, char** argv) {
  console::UseUtf8Output();
  CliOptions options;
  std::string error;
  std::vector<std::string> arguments;
  if (!console::Arguments(argc, argv, &arguments, &error)) {
    std::fprintf(stderr, "zorvane-file: %s\n", VisibleText(error).c_str());
    return kExitUsage;
  }
  std::vector<char*> argumentPointers;
  for (std::string& argument : arguments) argumentPointers.push_back(&argument[0]);
  argumentPointers.push_back(nullptr);
  if (!ParseOptions(static_cast<int>(arguments.size()), argumentPointers.data(), &options, &error)) {
    std::fprintf(stderr, "zorvane-file: %s (see zorvane-file --help)\n", VisibleText(error).c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kExitFiled;
  }
  if (options.version) {
    std::puts("zorvane-file " ZORVANE_VERSION);
    return kExitFiled;
  }
  return options.verify || options.seal ? RunVerify(options) : RunFiling(options);
}
