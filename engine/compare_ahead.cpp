/*
 * Worker threads take jobs from a queue, compare the files with the mutex released, and store each
 * source's results in a map, where Take waits for them. One mutex guards the queue, the map and
 * the ending flag; queued_ wakes the workers and finished_ wakes whoever waits for a result. A
 * source's entry stays from Queue until Forget, and queuing it again before then does nothing.
 */
#include "compare_ahead.h"

#include <set>
#include <utility>

#include "file_compare.h"
#include "os.h"

CompareAhead::CompareAhead(os::StopQuery stop, size_t threads) : stop_(stop) {
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

CompareAhead::~CompareAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    jobs_.clear();
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void CompareAhead::Queue(const std::string& source, std::vector<std::string> archivePaths) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (results_.count(source)) return;
    // An entry not yet done tells Take to wait for this source; without it Take would answer false
    // at once.
    results_[source];
    jobs_.push_back(Job{source, std::move(archivePaths)});
  }
  queued_.notify_one();
}

bool CompareAhead::Take(const std::string& source, uint64_t sourceSize, const std::string& archivePath, int* result) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto results = results_.find(source);
  if (results == results_.end()) return false;
  finished_.wait(lock, [&] { return results->second.done; });
  auto found = results->second.byPath.find(archivePath);
  if (results->second.sourceSize != sourceSize || found == results->second.byPath.end()) return false;
  *result = found->second;
  // A result is handed out once: a second Take for the same path answers false.
  results->second.byPath.erase(found);
  return true;
}

void CompareAhead::Forget(const std::vector<std::string>& sources) {
  const std::set<std::string> forgotten(sources.begin(), sources.end());
  std::unique_lock<std::mutex> lock(mutex_);
  std::set<std::string> notBegun;
  for (auto job = jobs_.begin(); job != jobs_.end();) {
    if (!forgotten.count(job->source)) {
      ++job;
      continue;
    }
    // No worker will finish a dropped job, so waiting for its entry below would never end.
    notBegun.insert(job->source);
    job = jobs_.erase(job);
  }
  for (const std::string& source : forgotten) {
    auto results = results_.find(source);
    if (results == results_.end()) continue;
    // One under way is waited for: its worker fills it in.
    if (!notBegun.count(source)) finished_.wait(lock, [&] { return results->second.done; });
    results_.erase(results);
  }
}

void CompareAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
    if (ending_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    Results results = Compare(job);
    lock.lock();
    results_[job.source] = std::move(results);
    finished_.notify_all();
  }
}

CompareAhead::Results CompareAhead::Compare(const Job& job) const {
  Results results;
  // Set before any early return, so that a stopped run or a source that can't be opened still ends
  // the wait in Take, which then finds no path and answers false.
  results.done = true;
  os::SourceFile source;
  if ((stop_ && stop_()) || !source.OpenToCompare(job.source.c_str(), stop_)) return results;
  results.sourceSize = source.Size();
  for (const std::string& path : job.archivePaths) {
    if ((stop_ && stop_()) || !os::PathExists(path.c_str())) break;
    const int same = CompareFiles(source, path.c_str());
    results.byPath[path] = same;
    if (same == 0) break;
  }
  return results;
}
