// What the engine keeps for the length of one drop: its settings, the
// folders walked and the day folders prepared so far, the names the drop
// has taken (or, in a dry run, planned) for copies not yet on disk, and the
// batch of those copies (copy_batch.h) with the reports held back behind
// them. A ScopedDrop (drop.h) owns one.
#pragma once

#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app_path.h"
#include "clock_record.h"
#include "archive_name.h"
#include "compare_ahead.h"
#include "copy_batch.h"
#include "date_folder_marks.h"
#include "decision.h"
#include "drop_settings.h"
#include "filing_failure.h"
#include "held_content.h"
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
  explicit DropSession(const DropSettings& settings);
  DropSession(const DropSession&) = delete;
  DropSession& operator=(const DropSession&) = delete;

  const FilingRules& Rules() const { return settings_.rules; }
  bool HeldUnderAnyNumber() const { return settings_.heldUnderAnyNumber; }
  bool ReportsDotNames() const { return settings_.reportDotNames; }

  // True once the drop is to stop: no further path is walked or filed.
  bool Stopping() const { return settings_.stop && settings_.stop(); }

  // What the seam's waits on other runs are handed to ask for the stop.
  os::StopQuery Stop() const { return settings_.stop; }

  bool DryRun() const { return settings_.dryRun; }

  // The PATH being walked, which a file kept undated keeps its path below.
  void BeginPath(const char* path) { pathRoot_ = path; }
  const std::string& PathRoot() const { return pathRoot_; }

  // True the first time this drop keeps a file in a folder of the undated
  // area (undated_area.h).
  bool FirstUseOfUndatedFolder(const std::string& folder) { return undatedFolders_.insert(folder).second; }
  // The file last kept in the undated area, whose companions, reported
  // right behind it, go there too.
  void NoteKeptUndated(const char* path) { lastKeptUndated_ = path; }
  const std::string& LastKeptUndated() const { return lastKeptUndated_; }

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

  // True when this drop compares ahead of its decisions (a dry run with
  // DropSettings::comparesInFlight).
  bool ComparesAhead() const { return ahead_ != nullptr; }

  // Has the photo at sourcePath, of time t, compared ahead with the files
  // at its second's first numbers, as the choice of its number would look
  // at them; ForgetComparesOf drops what was not used of a folder's.
  void CompareAheadOf(const char* sourcePath, const CaptureTime& t, const char* extension);
  void ForgetComparesOf(const std::vector<std::string>& sourcePaths);

  // Who holds dest for the photo open in source. A name this drop has taken
  // but not yet put on disk is held by the photo it was taken for; *by
  // (when given) is then the ticket of that photo's copy, else 0. With the
  // source's path given, a name on disk with a sum in a folder whose sums
  // are trusted (TrustsSumsIn) is judged by that sum and the source's, the
  // archive's copy unread.
  NameHolder HolderOf(const char* dest, os::SourceFile& source, CopyTicket* by = nullptr,
                      const char* sourcePath = nullptr);

  // Is this file's content held under this second, at any number? The
  // lowest number of like's second (its day folder, time and extension),
  // from `from` up and other than except, under which the archive holds
  // the bytes of the file at sourcePath, open in source; -1 when none
  // does, or when the
  // settings' heldUnderAnyNumber is unset. Names with a sum are found by
  // it (the archive's copy read back unless TrustsSumsIn), names without one
  // by their bytes; names only this drop's copies in flight take are not
  // looked at (HolderOf tells those).
  int NumberHolding(const NumberedName& like, const char* sourcePath, os::SourceFile& source, int except = -1,
                    int from = 0);

  // True when "already held" in folder may be told from its kept sums,
  // unread: the settings' trustSums, and a folder whose copies are read
  // back from a server or daemon (os::IsLocalDisk), where a local disk
  // reads them back at less cost than the source's sum takes.
  bool TrustsSumsIn(const std::string& folder);

  // The sum dest was filed with, as its day folder keeps it, or nullptr.
  const std::string* FiledSumOf(const std::string& dest);

  // The sum of the source at path, open in source, read once a drop.
  bool SourceSum(const char* path, os::SourceFile& source, std::string* hex) {
    return content_.SumOfSource(path, source, hex);
  }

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

  // The spans of the clock corrections the archive has recorded, read
  // once a drop (clock_record.h).
  const std::vector<int64_t>& RecordedCorrections();

  // The photo at sourcePath is to be named by a time its clock correction
  // moved: record is what its copy, once named, is recorded with.
  void NoteCorrection(const char* sourcePath, ClockRecordLine record);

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

  // Lists the run's correction at the archive's root (clock_record.h).
  bool IndexCorrection(os::Error* error);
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
  void KeepRecordOfHeld(const std::string& path, ClockRecordLine record);
  // True when this drop keeps sums and the day folder keeps none for name.
  bool KeepsNoSumOf(const std::string& folder, const std::string& name);

  const DropSettings settings_;
  size_t failedCopies_ = 0;
  FilingReason copiesStoppedBy_ = FilingReason::kNone;
  std::set<os::FolderId> visited_;
  std::string pathRoot_;
  std::set<std::string> undatedFolders_;
  std::string lastKeptUndated_;
  DateFolderMarks readyFolders_;  // day folders made and cleaned
  DateFolderMarks madeDays_;      // day folders this drop made
  // The day folder filed into last, ready: photos of one day come together.
  CaptureTime lastReadyDay_{};
  std::string lastReadyFolder_;
  DateFolderMarks knownFolders_;  // date folders seen standing or made
  std::unordered_map<std::string, Taken> taken_;  // archive name -> its copy, not yet on disk
  CopyTicket lastTicket_ = 0;
  // Photos to be named by a corrected time, until their copy is made or
  // their decision reported.
  std::unordered_map<std::string, ClockRecordLine> corrections_;
  std::vector<int64_t> recordedCorrections_;
  bool correctionsRead_ = false;
  // The day folders whose clock records a file found held was looked up
  // in: the names they hold records of.
  std::map<std::string, std::set<std::string>> clocksKnown_;
  SumWriter sums_;  // with settings_.sums: this drop's journals
  std::map<std::string, bool> overlapping_;  // os::CopiesOverlap, by day folder
  // The day folders' sums and names as this drop read them.
  ContentIndex content_;
  // The day folders whose journals a file found held had shown.
  std::set<std::string> sumsShown_;
  // The sums of files found held whose day folders keep none for them,
  // taken from the bytes compared, until they are kept.
  std::map<std::string, std::string> heldSums_;
  CopyBatch batch_;
  std::unique_ptr<CompareAhead> ahead_;  // with settings_.comparesInFlight, in a dry run
};
