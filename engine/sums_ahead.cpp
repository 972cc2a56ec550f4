#include "sums_ahead.h"

#include "file_sum.h"

namespace {

// How many files the workers may run ahead of the check, for each of them.
constexpr size_t kAheadPerThread = 2;

}  // namespace

void SumsAhead::Start(const std::string& folder, const std::vector<std::string>& names) {
  Stop();
  if (threads_ < 2 || names.size() < 2) return;
  folder_ = folder;
  names_ = names;
  index_.clear();
  for (size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], i);
  taken_.assign(names_.size(), Taken());
  next_ = 0;
  asked_ = 0;
  stopping_ = false;
  const size_t count = threads_ < names_.size() ? threads_ : names_.size();
  for (size_t i = 0; i < count; ++i) workers_.emplace_back(&SumsAhead::Work, this);
}

void SumsAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || next_ >= names_.size() || next_ < asked_ + threads_ * kAheadPerThread; });
    if (stopping_ || next_ >= names_.size()) return;
    const size_t i = next_++;
    // The check asks in order: a name before the last it asked for that is
    // not read yet never will be.
    if (taken_[i].started || i + 1 < asked_) continue;
    taken_[i].started = true;
    const std::string path = folder_ + os::kSeparator + names_[i];
    lock.unlock();
    Taken taken;
    taken.ok = SumOfFile(path.c_str(), &taken.hex, &taken.error);
    taken.started = taken.done = true;
    lock.lock();
    taken_[i] = std::move(taken);
    changed_.notify_all();
  }
}

bool SumsAhead::Sum(const std::string& folder, const std::string& name, std::string* hex, os::Error* error) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto found = folder == folder_ && !workers_.empty() ? index_.find(name) : index_.end();
    if (found != index_.end()) {
      const size_t i = found->second;
      if (i + 1 > asked_) asked_ = i + 1;
      changed_.notify_all();
      // A name no worker has taken yet is never waited for: it is read here.
      if (taken_[i].started) {
        changed_.wait(lock, [&] { return taken_[i].done; });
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  folder_.clear();
}
