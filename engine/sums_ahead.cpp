#include "sums_ahead.h"

#include "file_sum.h"

namespace {

// How many files the workers may run ahead of the check, for each of them.
constexpr size_t kAheadPerThread = 2;

}  // namespace

SumsAhead::~SumsAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void SumsAhead::Start(const std::string& folder, const std::vector<std::string>& names) {
  Stop();
  if (threads_ < 2 || names.size() < 2) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    folder_ = folder;
    names_ = names;
    for (size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], i);
    taken_.assign(names_.size(), Taken());
    next_ = asked_ = 0;
  }
  if (workers_.empty()) {
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back(&SumsAhead::Work, this);
  }
  room_.notify_all();
}

void SumsAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    room_.wait(lock, [this] { return ending_ || (next_ < names_.size() && next_ < asked_ + threads_ * kAheadPerThread); });
    if (ending_) return;
    const size_t i = next_++;
    // The check asks in order: a name before the last it asked for that is
    // not read yet never will be.
    if (taken_[i].started || i + 1 < asked_) continue;
    taken_[i].started = true;
    ++busy_;
    const std::string path = folder_ + os::kSeparator + names_[i];
    lock.unlock();
    Taken taken;
    taken.ok = SumOfFile(path.c_str(), &taken.hex, &taken.error);
    taken.started = taken.done = true;
    lock.lock();
    taken_[i] = std::move(taken);
    --busy_;
    // Only the check waits here, for a sum or for the workers to be idle.
    done_.notify_one();
  }
}

bool SumsAhead::Sum(const std::string& folder, const std::string& name, std::string* hex, os::Error* error) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto found = folder == folder_ ? index_.find(name) : index_.end();
    if (found != index_.end()) {
      const size_t i = found->second;
      if (i + 1 > asked_) {
        // Each name asked for makes room for one more to be taken.
        const bool one = i == asked_;
        asked_ = i + 1;
        if (next_ < names_.size()) one ? room_.notify_one() : room_.notify_all();
      }
      // A name no worker has taken yet is never waited for: it is read here.
      if (taken_[i].started) {
        done_.wait(lock, [&] { return taken_[i].done; });
        *hex = taken_[i].hex;
        if (error && !taken_[i].ok) *error = taken_[i].error;
        return taken_[i].ok;
      }
      taken_[i].started = true;
    }
  }
  return SumOfFile((folder + os::kSeparator + name).c_str(), hex, error);
}

void SumsAhead::Stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  next_ = names_.size();
  done_.wait(lock, [this] { return busy_ == 0; });
  folder_.clear();
  names_.clear();
  index_.clear();
  taken_.clear();
  next_ = asked_ = 0;
}
