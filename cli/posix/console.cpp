#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "console.h"
#include "drop_state.h"

namespace console {
namespace {

static_assert(std::atomic<int32_t>::is_always_lock_free, "set from a signal handler");

// The first stop signal; a later one does not change how the run ends.
volatile sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
  if (stopSignal == 0) stopSignal = signal;
  g_nDropState.store(DROP_STOPPING);
}

}  // namespace

bool IsTerminal(FILE* stream) { return isatty(fileno(stream)) == 1; }

int TerminalColumns(FILE* stream) {
  struct winsize size;
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void InstallStopHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted, not failed: a read cut short would pass a good photo over.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopExitStatus() { return stopSignal == 0 ? 0 : 128 + stopSignal; }

// An installed program's folder is no place for photos: the archive is
// where the user is.
const char* DefaultArchive() { return "photo"; }

const char kDefaultArchiveHelp[] = "in the current folder";

const char kManualHelp[] = "man zorvane-file";

bool Arguments(int argc, char** argv, std::vector<std::string>* arguments, std::string*) {
  arguments->assign(argv, argv + argc);
  return true;
}

void UseUtf8Output() {}

std::string ToUtf8(const char* text) { return text; }

}  // namespace console
