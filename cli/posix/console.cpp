#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "console.h"
#include "drop_state.h"

namespace console {
namespace {

// The first stop signal; a later one does not change how the run ends
// (it stays pending, unasked).
std::atomic<int> stopSignal{0};

// How long a stopped run may take to end the file in progress and put its
// last batch on the storage before it ends all the same: a run waiting on a
// server that no longer answers would wait as long as the server does.
// What it leaves is what a kill leaves, which the next run cleans up.
constexpr int kStopGraceSeconds = 5;

// The stop signals are taken by the watch's thread alone, by sigwait: a
// handler runs only once its thread comes back from the kernel, and a
// thread waiting on a FUSE daemon whose server no longer answers comes back
// only when the daemon answers or gives up (smbnetfs and gvfs: after about
// 20 s; rclone: minutes).
pthread_t watchThread;
sigset_t stopSignals;

void Stop(int signal) {
  stopSignal.store(signal);
  g_nDropState.store(DROP_STOPPING);
}

// A thread that had the stop signals open before they were blocked passes
// them on to the watch.
void OnStopSignal(int signal) { pthread_kill(watchThread, signal); }

// Waits for the first stop, then for the grace, and ends the process if it
// is still running then. The kernel still waits for a FUSE daemon on a
// request that the daemon has read: the process is gone once it answers.
void EndStopsThatTakeTooLong() {
  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  Stop(signal);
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

// The stop signals stay blocked in this thread and in every thread it
// starts from now on, so that only the watch takes them.
void StartStopWatch() {
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::thread watch(EndStopsThatTakeTooLong);
  watchThread = watch.native_handle();
  watch.detach();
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
