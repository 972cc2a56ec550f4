// What the engine keeps for the length of one drop: its settings, the
// folders walked and the day folders prepared so far, the names the drop
// has taken (or, in a dry run, planned) for copies not yet on disk, and the
// batch of those copies (copy_batch.h) with the reports held back behind
// them. A ScopedDrop (drop.h) owns one.
#pragma once

#include <cstddef>
#include <future>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "app_path.h"
#include "archive_name.h"
#include "copy_batch.h"
#include "date_folder_marks.h"
#include "decision.h"
#include "drop_settings.h"
#include "filing_failure.h"
#include "os.h"
#include "shot_number.h"

// Who holds an archive name, as far as the photo being filed is concerned.
enum class NameHolder {
  kNobody,        // free: neither on disk nor taken by this drop
  kThisPhoto,     // the same bytes, on disk or in a copy of this drop
  kAnotherPhoto,  // anything else: another photo, a folder
};

class DropSession final : private CopyBatch::Owner {
 public:
  // Opened by ScopedDrop (drop.h), which ends it.
  explicit DropSession(const DropSettings& settings)
      : settings_(settings), batch_(*this, settings.stop, settings.sums ? &sums_ : nullptr, settings.sums) {}
  DropSession(const DropSession&) = delete;
  DropSession& operator=(const DropSession&) = delete;

  const FilingRules& Rules() const { return settings_.rules; }
  bool ReportsDotNames() const { return settings_.reportDotNames; }

  // True once the drop is to stop: no further path is walked or filed.
  bool Stopping() const { return settings_.stop && settings_.stop(); }

  // What the seam's waits on other runs are handed to ask for the stop.
  os::StopQuery Stop() const { return settings_.stop; }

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
  // but not yet put on disk is held by the photo it was taken for; *by
  // (when given) is then the ticket of that photo's copy, else 0.
  NameHolder HolderOf(const char* dest, os::SourceFile& source, CopyTicket* by = nullptr);

  // True when nothing stands at dest and this drop has not taken it: the
  // name is free for any file, with no need to read one.
  bool IsFree(const char* dest) const;

  // Copies the photo at sourcePath, open in source, towards dest, the free
  // path of name: the copy is written now under a temporary name in name's
  // folder (a dry run writes nothing) and joins the batch, with *ticket
  // the decision waits for. False, with why, when it could not be written.
  // A copy that keepsNumber (one of a shot's files, which share their
  // number) is named at dest or not at all; any other may take a lower
  // number found free when it is named.
  bool Copy(const char* sourcePath, os::SourceFile& source, const NumberedName& name, const char* dest,
            bool keepsNumber, CopyTicket* ticket, FilingFailure* failure);

  // What became of one file. A decision that waits for a copy still on its
  // way to the disk is held back with that copy until its fate is known;
  // every other goes to the observer at once. Reporting never flushes nor
  // names anything.
  void Report(Decision decision);

  // True when the written copies make a whole batch (copy_batch.h).
  bool BatchIsFull() const { return batch_.IsFull(); }

  // Flushes the batch's copies and names them (CopyBatch::FlushAndName).
  void FlushAndNameBatch() { batch_.FlushAndName(false); }

  // The drop's end, even after a stop: the batch flushed and named, then
  // one more flush for the last names, and every photo left is reported.
  void FlushAndNameLastBatch() { batch_.FlushAndName(true); }

 private:
  // A name taken by a copy not yet on disk: the source it copies, and the
  // copy's ticket (0 in a dry run, which writes none).
  struct Taken {
    std::string source;
    CopyTicket copy;
  };

  void NoteFailure(FilingReason reason);
  // A copy that could not be written leaves no day folder behind that this
  // drop made for it, if nothing else is in it and no copy of this drop is
  // on its way there (the system removes no folder that holds anything).
  void RemoveDayFolderIfEmpty(const NumberedName& name);
  std::future<os::Error> WriteAtOnce(os::SourceFile& source, const std::string& folder, os::CopyJob& job,
                                     CopySum* sum);
  void CopyFailed(FilingReason reason) override;
  void CopySettled(PendingCopy& copy) override;
  void Emit(const Decision& decision) const;
  void KeepSumOfHeld(const std::string& path);

  const DropSettings settings_;
  size_t failedCopies_ = 0;
  FilingReason copiesStoppedBy_ = FilingReason::kNone;
  std::set<os::FolderId> visited_;
  DateFolderMarks readyFolders_;  // day folders made and cleaned
  DateFolderMarks madeDays_;      // day folders this drop made
  // The day folder filed into last, ready: photos of one day come together.
  CaptureTime lastReadyDay_{};
  std::string lastReadyFolder_;
  DateFolderMarks knownFolders_;  // date folders seen standing or made
  std::unordered_map<std::string, Taken> taken_;  // archive name -> its copy, not yet on disk
  CopyTicket lastTicket_ = 0;
  SumWriter sums_;
  std::map<std::string, bool> overlapping_;  // os::CopiesOverlap, by day folder  // with settings_.sums: this drop's journals
  // The day folders whose sums a file found held was looked up in: the
  // names they hold sums for.
  std::map<std::string, std::set<std::string>> sumsKnown_;
  CopyBatch batch_;
};
