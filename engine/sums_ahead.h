// The sums of a day folder's files taken ahead, on a few threads, while the
// archive check reads the files before them: each worker reads and hashes
// one whole file at a time, at most a few files ahead of the one the check
// asks for, so that what they read is still in the cache when the check
// reads it again for its structure. The workers are made once, for the
// first folder with files to take, and serve every folder after it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os.h"

class SumsAhead {
 public:
  // threads: how many files are read at once; below 2, none are taken ahead.
  explicit SumsAhead(unsigned threads) : threads_(threads) {}
  ~SumsAhead();
  SumsAhead(const SumsAhead&) = delete;
  SumsAhead& operator=(const SumsAhead&) = delete;

  // Starts taking the sums of names (in the order they will be asked for)
  // in folder, after stopping what was started before.
  void Start(const std::string& folder, const std::vector<std::string>& names);
  // The sum of the file name of the folder: the one taken ahead, waited
  // for, or else taken now. False, *error filled, when it can't be read.
  bool Sum(const std::string& folder, const std::string& name, std::string* hex, os::Error* error);
  // Takes nothing more ahead, and waits for the files the workers read.
  void Stop();

 private:
  struct Taken {
    bool started = false;  // a worker, or the check itself, reads it
    bool done = false;
    bool ok = false;
    std::string hex;
    os::Error error;
  };
  void Work();

  const unsigned threads_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable room_;  // workers wait for a file to take
  std::condition_variable done_;  // the check waits for a file's sum
  std::string folder_;
  std::vector<std::string> names_;
  std::map<std::string, size_t> index_;
  std::vector<Taken> taken_;
  size_t next_ = 0;      // the next name a worker takes
  size_t asked_ = 0;     // how far the check has asked
  unsigned busy_ = 0;    // workers reading a file
  bool ending_ = false;  // the workers are to end
};
