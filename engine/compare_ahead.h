// Comparisons made ahead of the filing's need, on a few threads of their
// own: where each comparison waits on a share's round trips, several in
// flight let a check that only reads (a dry run, the safe-to-wipe check)
// go at the pace of the wire. The filing still decides file by file, in
// order; it takes a comparison's result from here when one was made of the
// same files, and compares on its own otherwise.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os.h"

class CompareAhead {
 public:
  // stop: asked before each comparison, and by each open.
  CompareAhead(os::StopQuery stop, size_t threads);
  // Waits for the comparisons under way; those not begun are dropped.
  ~CompareAhead();
  CompareAhead(const CompareAhead&) = delete;
  CompareAhead& operator=(const CompareAhead&) = delete;

  // Compares the file at source with each archive path in turn, as the
  // filing looks at a second's numbers: up to the first that stands free
  // or holds the same bytes.
  void Queue(const std::string& source, std::vector<std::string> archivePaths);

  // The result CompareFiles would give for source (sourceSize bytes when
  // the filing opened it) and archivePath, once that comparison is done:
  // false when none was queued, or the source had another size when read
  // here, and the filing compares the files itself.
  bool Take(const std::string& source, uint64_t sourceSize, const std::string& archivePath, int* result);

  // Drops what was queued for these sources and not begun, and every
  // result of theirs not taken, once those under way are done.
  void Forget(const std::vector<std::string>& sources);

 private:
  struct Job {
    std::string source;
    std::vector<std::string> archivePaths;
  };
  struct Results {
    bool done = false;
    uint64_t sourceSize = 0;
    std::map<std::string, int> byPath;  // archive path -> CompareFiles's result
  };

  void Work();
  Results Compare(const Job& job) const;

  const os::StopQuery stop_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  std::deque<Job> jobs_;
  std::map<std::string, Results> results_;  // by source path
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
