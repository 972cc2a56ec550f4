// Copies' sums taken on threads of their own while the filing thread goes
// on writing: a copy reads a block, writes it and hands it over, and the
// block is hashed beside the next one's write. Each copy's blocks go to one
// thread, in order; copies take turns among the threads. The blocks in
// flight are bounded, so a copy waits for one once the threads fall that
// far behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "copy_sums.h"

class HashingThreads final : public CopySums {
 public:
  HashingThreads();
  ~HashingThreads();
  HashingThreads(const HashingThreads&) = delete;
  HashingThreads& operator=(const HashingThreads&) = delete;

  std::unique_ptr<CopySum> Start() override;
  bool SumOfFile(const char* path, std::string* hex) override;

 private:
  class Copy;
  struct Sum;
  // A block taken in, or (block null) the end of a copy's bytes.
  struct Piece {
    std::shared_ptr<Sum> sum;
    char* block;
    size_t size;
  };
  struct Worker {
    std::deque<Piece> pieces;
    std::condition_variable given;  // a piece, or the end
    bool idle = false;              // waiting on given
    std::thread thread;
  };

  char* FreeBlock();
  void Give(Piece piece);
  void HashHere(Piece piece);
  bool Wait(const Sum& sum, std::string* hex, os::Error* error);
  void Run(Worker& worker);
  void Hash(Piece& piece);

  // Each wait has a condition of its own, signalled only while someone
  // waits on it: a copy of a small photo is one block, and a wake for
  // nothing would cost about as much as its hash.
  std::mutex mutex_;
  std::condition_variable freed_;  // a block is free again
  size_t waitingForBlock_ = 0;
  std::condition_variable done_;  // a sum is done
  size_t waitingForSum_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;  // every block made
  std::vector<char*> free_;
  std::deque<Worker> workers_;
  size_t next_ = 0;  // the worker the next copy goes to
  bool ending_ = false;
};
