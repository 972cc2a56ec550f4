#include "hashing_threads.h"

#include <new>
#include <utility>

#include "file_sum.h"
#include "sha256.h"
#include "sum_manifest.h"

namespace {

// Two threads keep up with the writes of a local disk (the hash runs at
// about 1.8 GB/s a core with the SHA instructions), and 16 blocks of
// 256 KiB (4 MiB) cover what the writes get ahead by.
constexpr size_t kThreads = 2;
constexpr size_t kMaxBlocks = 16;

}  // namespace

struct HashingThreads::Sum {
  os::Sha256 hasher;
  size_t worker = 0;
  bool failed = false;
  bool done = false;
  os::Error error;
  std::string hex;
};

class HashingThreads::Copy final : public CopySum {
 public:
  Copy(HashingThreads& threads, std::shared_ptr<Sum> sum) : threads_(threads), sum_(std::move(sum)) {}
  // A sum let go of before its end (a failed copy) is still ended, so that
  // its thread lets go of it too.
  ~Copy() override { End(); }

  char* Block() override { return threads_.FreeBlock(); }
  // A copy that is all in its first block (most photos of a phone's or a
  // small camera's) is hashed here and now: handing it over would cost
  // about as much as its hash.
  void Take(char* block, size_t size) override {
    if (!given_ && size < kBlockSize) {
      ended_ = true;
      threads_.HashHere({sum_, block, size});
      return;
    }
    given_ = true;
    threads_.Give({sum_, block, size});
  }
  bool Hex(std::string* hex, os::Error* error) override {
    End();
    return threads_.Wait(*sum_, hex, error);
  }

 private:
  void End() {
    if (ended_) return;
    ended_ = true;
    threads_.Give({sum_, nullptr, 0});
  }

  HashingThreads& threads_;
  const std::shared_ptr<Sum> sum_;
  bool given_ = false;  // a block was handed over
  bool ended_ = false;
};

HashingThreads::HashingThreads() {
  for (size_t i = 0; i < kThreads; ++i) workers_.emplace_back();
  for (Worker& worker : workers_) worker.thread = std::thread([this, &worker] { Run(worker); });
}

HashingThreads::~HashingThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    for (Worker& worker : workers_) worker.given.notify_one();
  }
  for (Worker& worker : workers_) worker.thread.join();
}

std::unique_ptr<CopySum> HashingThreads::Start() {
  std::shared_ptr<Sum> sum(new (std::nothrow) Sum);
  if (!sum) return nullptr;
  sum->worker = next_++ % workers_.size();
  return std::unique_ptr<CopySum>(new (std::nothrow) Copy(*this, std::move(sum)));
}

bool HashingThreads::SumOfFile(const char* path, std::string* hex) { return ::SumOfFile(path, hex); }

char* HashingThreads::FreeBlock() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (free_.empty() && blocks_.size() < kMaxBlocks) {
    char* block = new (std::nothrow) char[os::CopySink::kBlockSize];
    if (!block) return nullptr;
    blocks_.emplace_back(block);
    return block;
  }
  ++waitingForBlock_;
  freed_.wait(lock, [this] { return !free_.empty(); });
  --waitingForBlock_;
  char* block = free_.back();
  free_.pop_back();
  return block;
}

void HashingThreads::Give(Piece piece) {
  std::lock_guard<std::mutex> lock(mutex_);
  Worker& worker = workers_[piece.sum->worker];
  worker.pieces.push_back(std::move(piece));
  if (worker.idle) worker.given.notify_one();
}

void HashingThreads::HashHere(Piece piece) {
  Hash(piece);
  Piece end{piece.sum, nullptr, 0};
  Hash(end);
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(piece.block);
  if (waitingForBlock_ > 0) freed_.notify_one();
  piece.sum->done = true;
}

bool HashingThreads::Wait(const Sum& sum, std::string* hex, os::Error* error) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waitingForSum_;
  done_.wait(lock, [&sum] { return sum.done; });
  --waitingForSum_;
  if (sum.failed) return os::Fail(error, sum.error);
  *hex = sum.hex;
  return true;
}

// Takes the worker's pieces in order until the end, when every copy given
// it has been ended.
void HashingThreads::Run(Worker& worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    worker.idle = true;
    worker.given.wait(lock, [&] { return ending_ || !worker.pieces.empty(); });
    worker.idle = false;
    if (worker.pieces.empty()) return;
    Piece piece = std::move(worker.pieces.front());
    worker.pieces.pop_front();
    lock.unlock();
    Hash(piece);
    lock.lock();
    if (piece.block) {
      free_.push_back(piece.block);
      if (waitingForBlock_ > 0) freed_.notify_one();
    } else {
      piece.sum->done = true;
      if (waitingForSum_ > 0) done_.notify_all();
    }
    piece.sum.reset();
  }
}

// Outside the lock: a copy's pieces are only ever touched by its worker.
void HashingThreads::Hash(Piece& piece) {
  Sum& sum = *piece.sum;
  if (sum.failed) return;
  if (piece.block) {
    sum.failed = !sum.hasher.Add(piece.block, piece.size, &sum.error);
    return;
  }
  os::Sha256Digest digest;
  sum.failed = !sum.hasher.Finish(&digest, &sum.error);
  if (!sum.failed) sum.hex = Sha256Hex(digest);
}
