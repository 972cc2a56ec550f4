#include <windows.h>

#include <io.h>

#include <atomic>
#include <vector>

#include "console.h"
#include "drop_state.h"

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

std::string ToUtf8(const char* text) {
  int wide = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (wide <= 0) return text;
  std::vector<wchar_t> utf16(wide);
  MultiByteToWideChar(CP_ACP, 0, text, -1, utf16.data(), wide);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return text;
  std::vector<char> utf8(bytes);
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), -1, utf8.data(), bytes, nullptr, nullptr);
  return std::string(utf8.data());
}

}  // namespace console
