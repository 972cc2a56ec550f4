#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "console.h"
#include "drop_state.h"

namespace console {
namespace {

static_assert(std::atomic<int32_t>::is_always_lock_free, "set from a signal handler");

// The first stop signal; a later one does not change how the run ends.
volatile sig_atomic_t stopSignal = 0;

// How long a stopped run may take to end the file in progress and put its
// last batch on the storage before it ends all the same: a run waiting on a
// server that no longer answers would wait as long as the server does.
// What it leaves is what a kill leaves, which the next run cleans up.
constexpr int kStopGraceSeconds = 5;
int stopPipe[2] = {-1, -1};

void OnStopSignal(int signal) {
  if (stopSignal == 0) {
    stopSignal = signal;
    const char byte = 0;
    if (stopPipe[1] >= 0 && write(stopPipe[1], &byte, 1) < 0) {
      // Nothing to do: the stop still holds, only its bound is lost.
    }
  }
  g_nDropState.store(DROP_STOPPING);
}

// Waits for the first stop, then for the grace, and ends the process if it
// is still running then.
void EndStopsThatTakeTooLong() {
  char byte;
  while (read(stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  struct timespec left = {kStopGraceSeconds, 0};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  static const char kLine[] =
      "zorvane-file: stopped, but the archive's storage did not answer within 5 s: the run ends without "
      "its summary; what it was writing is left for the next run to clean up, and the same command continues it\n";
  if (write(STDERR_FILENO, kLine, sizeof kLine - 1) < 0) {
    // Ending is what matters now.
  }
  _exit(128 + stopSignal);
}

// The watch runs with the stop signals blocked, so that they reach the
// filing's thread and never cut the watch's wait short.
void StartStopWatch() {
  if (pipe2(stopPipe, O_CLOEXEC) != 0) return;
  sigset_t stops, before;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  std::thread(EndStopsThatTakeTooLong).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

bool IsTerminal(FILE* stream) { return isatty(fileno(stream)) == 1; }

int TerminalColumns(FILE* stream) {
  struct winsize size;
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void InstallStopHandler() {
  StartStopWatch();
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
