// What the engine keeps for the length of one drop: the folders walked and
// the day folders prepared so far, the copies written but not yet durable,
// the names the drop has taken (or, in a dry run, planned), and the reports
// held back behind copies not yet on disk. The filing thread has one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app_path.h"
#include "archive_name.h"
#include "filing_failure.h"
#include "filing_observer.h"
#include "filing_rules.h"
#include "os.h"

// Who holds an archive name, as far as the photo being filed is concerned.
enum class NameHolder {
  kNobody,        // free: neither on disk nor taken by this drop
  kThisPhoto,     // the same bytes, on disk or in a copy of this drop
  kAnotherPhoto,  // anything else: another photo, a folder
};

class DropSession {
 public:
  // The filing thread's session.
  static DropSession& Current();

  // Set before a drop begins; see the front functions below.
  void SetObserver(FilingObserver observer, void* context);
  void SetDryRun(bool dryRun) { dryRun_ = dryRun; }
  void SetStopOnFullArchive(bool stop) { stopOnFullArchive_ = stop; }
  void SetRules(const FilingRules& rules) { rules_ = rules; }
  const FilingRules& Rules() const { return rules_; }

  // Drops nest: only the outermost End makes the copies durable, reports
  // them and forgets the drop.
  void Begin() { ++depth_; }
  void End();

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

  // Copies the photo at sourcePath, open in source, towards dest, a free
  // name in folder: the copy is written now under a temporary name (a dry
  // run writes nothing) and given its name with a later batch. False, with
  // why, when it could not be written.
  bool Copy(const char* sourcePath, os::SourceFile& source, const char* dest, const char* folder,
            FilingFailure* failure);

  // What became of one file. A report that names an archive file still on
  // its way to the disk is held back until that copy's fate is known, and
  // then says it; every other report goes to the observer at once.
  void Report(const FilingReport& report);

 private:
  struct HeldReport {
    std::string path;
    FilingOutcome outcome;
    FilingReason reason;
    std::string detail;
    std::string archivePath;
    const char* kind;        // static strings
    const char* dateSource;

    explicit HeldReport(const FilingReport& r)
        : path(r.path), outcome(r.outcome), reason(r.reason), detail(r.detail), archivePath(r.archivePath),
          kind(r.kind), dateSource(r.dateSource) {}
  };

  // A copy on its way to the disk, with its own report and those of photos
  // found identical to it: they all hold only once it is there.
  struct PendingCopy {
    std::string dest;
    std::string source;
    std::unique_ptr<os::CopyJob> job;
    std::vector<HeldReport> reports;
  };

  void NoteFailure(FilingReason reason);
  void Fail(PendingCopy& copy, const char* why, FilingReason reason = FilingReason::kCopyFailed);
  void FailAll(std::vector<PendingCopy>& copies, const char* why);
  bool HeldAt(PendingCopy& copy, const std::string& name);
  bool HeldUnderANameTakenMeanwhile(PendingCopy& copy);
  PendingCopy* FindPending(const std::string& dest);
  void Emit(const HeldReport& held) const;
  void Finish(std::vector<PendingCopy>& copies);
  void CommitIfFull();
  void Commit(bool last);

  // Set by the front end, kept from drop to drop.
  FilingObserver observer_ = nullptr;
  void* observerContext_ = nullptr;
  bool dryRun_ = false;
  bool stopOnFullArchive_ = false;
  FilingRules rules_;

  // One drop's, forgotten at its end.
  int depth_ = 0;
  size_t failedCopies_ = 0;
  FilingReason copiesStoppedBy_ = FilingReason::kNone;
  std::set<os::FolderId> visited_;
  std::set<std::string> readyFolders_;  // day folders made and cleaned
  std::set<std::string> knownFolders_;  // date folders seen standing or made
  std::map<std::string, std::string> taken_;  // archive name -> source, not yet on disk
  // Archive names this drop took whose copies did not get them: another
  // run may have put a file there since.
  std::set<std::string> lostNames_;
  std::vector<PendingCopy> written_;  // written, not yet named
  std::vector<PendingCopy> named_;    // named, the name not yet on disk
  uint64_t writtenBytes_ = 0;
};

// The front ends' hold on the filing thread's session.

// Called on the filing thread, once for every file that FilePhoto is given
// (and for every folder the walker could not list), once its outcome is
// known: a copy is reported only when it is durable. Pass nullptr to remove.
void SetFilingObserver(FilingObserver observer, void* context);

// In a dry run FilePhoto decides exactly as a real run would, counting the
// photos it planned earlier in the same drop, and reports each decision, but
// makes no folder and writes no file. Set before a drop begins.
void SetFilingDryRun(bool dryRun);

// When set, a copy that the archive refuses for good (its disk is full or
// takes no writes) ends the drop's copying: what was written is still made
// durable, and every later file of the drop is reported not attempted,
// unread. Unset, each file is tried. Set before a drop begins.
void SetFilingStopOnFullArchive(bool stop);

// Which files the filing takes and how it dates them (filing_rules.h); the
// default is the window program's. Set before a drop begins.
void SetFilingRules(const FilingRules& rules);

// A drop: every path of one drop is walked between BeginDrop and EndDrop.
// Within a drop, each real folder is walked once, and copies may be held
// back to be made durable together; EndDrop makes every copy of the drop
// durable and reports it. FilePhoto and ProcessPath outside a drop are a
// drop of their own.
void BeginDrop();
void EndDrop();
