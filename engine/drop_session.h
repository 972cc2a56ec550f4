// What the engine keeps for the length of one drop: its settings, the
// folders walked and the day folders prepared so far, the copies written
// but not yet durable, the names the drop has taken (or, in a dry run,
// planned), and the reports held back behind copies not yet on disk. A
// ScopedDrop (drop.h) owns one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app_path.h"
#include "archive_name.h"
#include "date_folder_marks.h"
#include "drop.h"
#include "filing_failure.h"
#include "filing_observer.h"
#include "os.h"

// Who holds an archive name, as far as the photo being filed is concerned.
enum class NameHolder {
  kNobody,        // free: neither on disk nor taken by this drop
  kThisPhoto,     // the same bytes, on disk or in a copy of this drop
  kAnotherPhoto,  // anything else: another photo, a folder
};

class DropSession {
 public:
  // Opened by ScopedDrop (drop.h), which ends it.
  explicit DropSession(const DropSettings& settings) : settings_(settings) {}
  DropSession(const DropSession&) = delete;
  DropSession& operator=(const DropSession&) = delete;

  const FilingRules& Rules() const { return settings_.rules; }

  // True the first time a folder is met in this drop.
  bool FirstVisit(const os::FolderId& id) { return visited_.insert(id).second; }

  // The reason that stopped this drop's copies, or kNone while they go on.
  FilingReason CopiesStoppedBy() const { return copiesStoppedBy_; }

  // How many written copies have failed to reach their archive name so far.
  size_t FailedCopies() const { return failedCopies_; }

  // The day folder of t into folder, standing: made with its year and
  // month, and cleaned of what killed copies left, the first time this drop
  // files into it. A dry run makes nothing and only asks whether a real run
  // could. False, with why, when it can't be had.
  bool PrepareDayFolder(const CaptureTime& t, char (&folder)[kPathBufferSize], FilingFailure* failure);

  // Who holds dest for the photo open in source. A name this drop has taken
  // but not yet put on disk is held by the photo it was taken for.
  NameHolder HolderOf(const char* dest, os::SourceFile& source);

  // True when nothing stands at dest and this drop has not taken it: the
  // name is free for any file, with no need to read one.
  bool IsFree(const char* dest) const;

  // Copies the photo at sourcePath, open in source, towards dest, a free
  // name in folder: the copy is written now under a temporary name (a dry
  // run writes nothing) and joins the batch that PublishBatch names. False,
  // with why, when it could not be written. A copy that keepsNumber (one
  // of a shot's files, which share their number) is named at dest or not at
  // all; any other may take a lower number found free when it is named.
  bool Copy(const char* sourcePath, os::SourceFile& source, const char* dest, const char* folder,
            FilingFailure* failure, bool keepsNumber = false);

  // What became of one file. A report that names an archive file still on
  // its way to the disk is held back with that copy until its fate is
  // known; every other report goes to the observer at once. Reporting
  // never flushes nor names anything.
  void Report(const FilingReport& report);

  // True when the written copies make a whole batch: as many or as large as
  // a batch may be, or one more copy would not fit the handle budget.
  bool BatchIsFull() const;

  // Makes the written copies durable under their names, in the order
  // durability asks for: one flush puts their bytes on disk, and with them
  // the names given to the batch before, whose photos are then reported;
  // then the copies are named, and their names ride on the next batch's
  // flush. When the named copies leave no room in the handle budget, their
  // names are flushed and reported at once.
  void PublishBatch();

  // The drop's end, even after a stop: PublishBatch, then one more flush
  // for the last names, and every photo left is reported.
  void PublishLastBatch();

 private:
  struct HeldReport {
    std::string path;
    FilingOutcome outcome;
    FilingReason reason;
    std::string detail;
    std::string archivePath;
    const char* kind;        // static strings
    const char* dateSource;
    std::string companionOf;
    const char* warning;

    explicit HeldReport(const FilingReport& r)
        : path(r.path), outcome(r.outcome), reason(r.reason), detail(r.detail), archivePath(r.archivePath),
          kind(r.kind), dateSource(r.dateSource), companionOf(r.companionOf ? r.companionOf : ""), warning(r.warning) {}
  };

  // A copy on its way to the disk, with its own report and those of photos
  // found identical to it: they all hold only once it is there.
  struct PendingCopy {
    std::string dest;
    std::string source;
    std::unique_ptr<os::CopyJob> job;
    std::vector<HeldReport> reports;
    bool keepsNumber = false;
    int writtenAnew = 0;  // times its copy was taken for a leftover and written again
  };
  static constexpr int kMaxWritesAnew = 3;

  void NoteFailure(FilingReason reason);
  void Fail(PendingCopy& copy, const char* why, FilingReason reason = FilingReason::kCopyFailed);
  void FailAll(std::vector<PendingCopy>& copies, const char* why);
  bool HeldAt(PendingCopy& copy, const std::string& name);
  PendingCopy* FindPending(const std::string& dest);
  void Publish(bool last);
  bool FlushBatch();
  void NameBatch();
  void NameCopy(PendingCopy& copy);
  bool TakenByThisPhoto(PendingCopy& copy, const std::string& name);
  bool NamedHere(const std::string& folder, const CaptureTime& time, int number) const;
  void NoteNamed(const std::string& folder, const CaptureTime& time, int number);
  void Named(PendingCopy& copy);
  void FailUnnamed(PendingCopy& copy, const os::Error& error);
  bool WriteAnew(PendingCopy& copy);
  void FlushNames();
  void Settle(std::vector<PendingCopy>& copies);
  void ReportSettled();
  void Emit(const HeldReport& held) const;

  const DropSettings settings_;
  size_t failedCopies_ = 0;
  FilingReason copiesStoppedBy_ = FilingReason::kNone;
  std::set<os::FolderId> visited_;
  DateFolderMarks readyFolders_;  // day folders made and cleaned
  // The day folder filed into last, ready: photos of one day come together.
  CaptureTime lastReadyDay_{};
  std::string lastReadyFolder_;
  DateFolderMarks knownFolders_;  // date folders seen standing or made
  std::unordered_map<std::string, std::string> taken_;  // archive name -> source, not yet on disk
  // The numbers this drop's copies were given in the last second of a day
  // folder it named into: each holds a photo of this drop, and no other of
  // its photos, so a later copy of that second need not look at them
  // again. A burst is named in one run; a name of any other second is
  // looked at on disk, where it holds a photo other than the one being
  // named. One second only, so that the drop keeps no name per photo.
  struct NamedSecond {
    std::string folder;
    CaptureTime time{};
    std::vector<int> numbers;
  };
  NamedSecond namedHere_;
  std::vector<PendingCopy> written_;  // written, not yet named
  std::vector<PendingCopy> named_;    // named, the name not yet on disk
  std::vector<PendingCopy> settled_;  // on disk under their names, or never to be: to report
  uint64_t writtenBytes_ = 0;
};
