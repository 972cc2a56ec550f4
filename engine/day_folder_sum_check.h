// The sums' part of the archive check, one day folder at a time: each file
// read to its end and held against the sum recorded for it, and the sums
// left over, whose files are gone.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "os.h"
#include "sums_ahead.h"
#include "sum_verdict.h"

class DayFolderSumCheck {
 public:
  // hashThreads: how many files may be read and hashed at once (HashAhead).
  explicit DayFolderSumCheck(unsigned hashThreads = 1) : ahead_(hashThreads) {}

  // Reads every sum kept in folder (sum_store.h). False when they can't be
  // read: no file of the folder can then be judged by its sum.
  bool Load(const std::string& folder, os::Error* error = nullptr);
  // Reads the file name of the folder through and compares it with its
  // sum (kNoSum, unread, when it has none); kUnreadable fills *error.
  SumMatch Match(const std::string& name, os::Error* error = nullptr);
  // Starts reading and hashing names, the files Match will be asked for
  // in this order, ahead of it; Stop ends that after the files in hand.
  void HashAhead(const std::vector<std::string>& names) { ahead_.Start(folder_, names); }
  void Stop() { ahead_.Stop(); }
  // The sum of the file name, read now or taken ahead, for a file that
  // has none kept.
  bool SumOf(const std::string& name, std::string* hex, os::Error* error) { return ahead_.Sum(folder_, name, hex, error); }
  // True when the manifest shows every sum kept, whole (the rest are in
  // journals of runs that were stopped before they showed them).
  bool Shown() const { return shown_; }
  // True when name has a sum kept.
  bool Has(const std::string& name) const { return sums_.count(name) != 0; }
  // name is there but not read now: it is not among the Missing.
  void PassOver(const std::string& name) { matched_.insert(name); }
  // The names with a sum that no Match asked for, in order.
  std::vector<std::string> Missing() const;

 private:
  std::string folder_;
  std::map<std::string, std::string> sums_;  // name -> hex
  std::set<std::string> matched_;
  bool shown_ = true;
  SumsAhead ahead_;
};
