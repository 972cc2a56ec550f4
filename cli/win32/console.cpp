#include <windows.h>

#include <io.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "drop_state.h"
#include "os.h"

namespace console {
namespace {

std::atomic<bool> stopAsked{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  stopAsked.store(true);
  g_nDropState.store(DROP_STOPPING);
  return TRUE;  // handled: the program goes on to finish the file in progress
}

}  // namespace

bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

int TerminalColumns(FILE* stream) {
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void InstallStopHandler() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

// Ctrl+C and Ctrl+Break alike, as a shell reports an interrupted program.
int StopExitStatus() { return stopAsked.load() ? 130 : 0; }

// As for the window: the archive lies beside the program.
const char* DefaultArchive() { return nullptr; }

const char kDefaultArchiveHelp[] = "beside this program";

const char kManualHelp[] = "zorvane-file.txt beside this program";

bool Arguments(int, char**, std::vector<std::string>* arguments, std::string* error) {
  arguments->clear();
  std::string text;
  for (const std::wstring& wide : SplitCommandLine(GetCommandLineW())) {
    if (!os::ExactPathText(wide.c_str(), &text)) {
      *error = "not text, and no file's short name: " + text;
      return false;
    }
    arguments->push_back(text);
  }
  return true;
}

namespace {

UINT outputCodePage = 0;

void RestoreOutputCodePage() { SetConsoleOutputCP(outputCodePage); }

}  // namespace

void UseUtf8Output() {
  outputCodePage = GetConsoleOutputCP();
  if (outputCodePage == 0 || outputCodePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  std::atexit(RestoreOutputCodePage);
}

// The engine's paths and messages are UTF-8 already.
std::string ToUtf8(const char* text) { return text; }

}  // namespace console
