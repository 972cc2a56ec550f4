// The exit statuses of zorvane-file.
#pragma once

enum ExitStatus {
  kExitFiled = 0,      // every photo with a usable date is in the archive; or the archive is sound
  kExitFailed = 1,     // some photo could not be filed; or the check found a problem
  kExitUsage = 2,      // nothing was done: the command line or the archive is wrong
  kExitStopped = 130,  // Ctrl+C, as shells report an interrupted program (SIGTERM: 143)
};
