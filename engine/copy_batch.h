// The copies a drop has written and not yet made durable, and their way to
// the archive: written under temporary names, flushed together, each named
// (given its archive name, never replacing a file), the names flushed, and
// then every copy settled: on disk under its name, held already by the
// same bytes, or failed. Only a settled copy's reports go out.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "copy_sums.h"
#include "decision.h"
#include "os.h"
#include "shot_number.h"
#include "clock_record.h"
#include "sum_store.h"

// A copy on its way to the disk, with its own report and those of photos
// found identical to it: they all hold only once it is there.
struct PendingCopy {
  CopyTicket ticket = 0;
  NumberedName name;  // the name chosen for it
  std::string dest;   // name's whole path
  std::string source;
  std::unique_ptr<os::CopyJob> job;
  // While job is being written on a thread of its own: what its Write
  // answers (its error, when it failed).
  std::future<os::Error> writing;
  std::vector<Decision> reports;
  // One of a shot's files, which share their number: named at dest or not
  // at all. Any other copy may take a lower number found free when named.
  bool keepsNumber = false;
  // The sum being taken of the bytes written (none when no sums are kept),
  // until it is had: then their SHA-256 in hex. Once named, the bare name
  // it was given there, until its sum is kept.
  std::unique_ptr<CopySum> summing;
  std::string sum;
  std::string namedAs;
  int writtenAnew = 0;  // times its copy was taken for a leftover and written again
  // A copy named by a corrected time: its record, whose name is filled in
  // once it is named, kept with its sum.
  bool corrected = false;
  ClockRecordLine clock;
};

class CopyBatch {
 public:
  // What the batch tells the drop it works for.
  class Owner {
   public:
    // A copy failed, for reason.
    virtual void CopyFailed(FilingReason reason) = 0;
    // A copy is settled: its name is no longer the batch's to answer for,
    // and its reports are final.
    virtual void CopySettled(PendingCopy& copy) = 0;

   protected:
    ~Owner() = default;
  };

  // sums, when given, keeps the named copies' sums, which their reports
  // then wait for as well; hashing takes the sums of copies written anew.
  CopyBatch(Owner& owner, os::StopQuery stop, SumWriter* sums = nullptr, CopySums* hashing = nullptr)
      : owner_(owner), stop_(stop), sums_(sums), hashing_(hashing) {}
  CopyBatch(const CopyBatch&) = delete;
  CopyBatch& operator=(const CopyBatch&) = delete;

  // How many copies may be written at once where that is faster
  // (os::CopiesOverlap): on sshfs over 127.0.0.1 more gain nothing
  // (docs/BENCHMARKS.md).
  static constexpr size_t kCopiesWrittenAtOnce = 8;

  // A copy of size bytes, just written under its temporary name or still
  // being written (copy.writing), joins the batch.
  void Add(PendingCopy copy, uint64_t size);

  // Waits for the copies being written until fewer than max are; those
  // that failed leave the batch, reported at once.
  void LimitWriting(size_t max);

  // Holds decision back with the copy it waits for, while that copy is in
  // the batch: false when there is none, and the decision is final.
  bool HoldBack(Decision& decision);

  // True when the written copies make a whole batch: as many or as large as
  // a batch may be, the first written a while ago where copies are written
  // several at once, or one more copy would not fit the handle budget.
  bool IsFull() const;

  // Makes the written copies durable under their names, in the order
  // durability asks for: one flush puts their bytes on disk, and with them
  // the names given to the batch before, whose copies are then settled;
  // then the copies are named, and their names ride on the next batch's
  // flush. When the named copies leave no room in the handle budget, or
  // this is the last batch, their names are flushed and settled at once.
  void FlushAndName(bool last);

  // The record of the clock corrections its copies were named with.
  ClockRecordWriter& ClockRecords() { return clockRecords_; }

 private:
  void Fail(PendingCopy& copy, const char* why, FilingReason reason = FilingReason::kCopyFailed);
  void FailAll(std::vector<PendingCopy>& copies, const char* why);
  void HeldAt(PendingCopy& copy, const std::string& path);
  bool InBatch(const std::string& dest) const;
  bool FlushWritten();
  void NameWritten();
  void NameCopy(PendingCopy& copy);
  bool TakenByThisPhoto(PendingCopy& copy, const std::string& path);
  void FailUnnamed(PendingCopy& copy, const os::Error& error);
  bool WriteAnew(PendingCopy& copy);
  bool NameLater(PendingCopy& copy);
  void FlushNames();
  void KeepSums();
  void Named(PendingCopy& copy, const std::string& path);
  void Settle(std::vector<PendingCopy>& copies);
  void Settle(PendingCopy& copy);
  void ReportSettled();

  static constexpr int kMaxWritesAnew = 3;

  Owner& owner_;
  const os::StopQuery stop_;
  SumWriter* const sums_;
  ClockRecordWriter clockRecords_;
  CopySums* const hashing_;
  NamedNumbers namedHere_;
  std::vector<PendingCopy> written_;  // written, not yet named
  std::vector<PendingCopy> named_;    // named, the name not yet on disk
  std::vector<PendingCopy> settled_;  // on disk under their names, or never to be: to report
  uint64_t writtenBytes_ = 0;
  size_t writing_ = 0;  // copies in written_ still being written
  std::chrono::steady_clock::time_point firstWritten_;
  bool timed_ = false;  // bounded by time: its copies are written several at once
};
