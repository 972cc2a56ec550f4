// Where a day folder's sums are kept, and how they stay whole.
//
// Each run appends the sums of what it files into a day folder to a
// journal of its own there (os/sum_journal.h), a hidden file no other run
// writes, put on disk before anything in it is reported: that is what
// keeps a sum. The one file people see, kManifestName, is the union of the
// manifest and every journal, replaced whole through a temporary name
// (never appended to, so never torn), and brought up to date by every run
// that files there. Two runs, or two machines over one share, that replace
// it at once may leave it without the other's newest lines: the next look
// finds them in the journals and writes them in again, and a journal is
// removed only once its lines are in another run's journal. No lock is
// taken, so none has to be trusted across machines.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "os.h"
#include "small_files.h"
#include "sum_manifest.h"

// The manifest of a day folder, in the form `sha256sum -c` reads.
constexpr char kManifestName[] = "manifest-sha256.txt";

// True when name (bare) is a day folder's manifest or one of its journals.
bool IsSumFileName(const char* name);

// Every sum kept in folder: its manifest's, then those only in journals
// (the first sum a name was given stands). The manifest's foreign lines
// are kept too. *shown, when given: the manifest holds them all, whole.
bool ReadDayFolderSums(const std::string& folder, ManifestText* sums, os::Error* error = nullptr,
                       bool* shown = nullptr);

// One run's record of the sums it files: a journal a day folder.
class SumWriter {
 public:
  // Appends lines to this run's journal in folder and puts them on disk:
  // once it answers true, the sums are kept.
  // With together, its flush may be left to together.Flush.
  bool Record(const std::string& folder, const std::vector<SumLine>& lines, os::Error* error = nullptr,
              os::SmallFileFlush* together = nullptr);
  // Brings folder's manifest up to date with every journal there, after
  // taking into this run's journal the lines of journals whose writers are
  // done with them, which are then removed.
  bool Show(const std::string& folder, os::Error* error = nullptr);

  // Records and shows the sums of many day folders (lines, by day folder)
  // with one flush for them all where the storage allows it, their
  // journals and their manifests' replacements together: answers the
  // folders whose sums could not be kept, with why. The manifests' new
  // names go on disk with the next call's flush, or with Finish.
  std::map<std::string, os::Error> Keep(const std::map<std::string, std::vector<SumLine>>& lines);
  // Puts the manifests' names Keep gave last on disk.
  bool Finish(os::Error* error = nullptr);

 private:
  struct Journal {
    std::string name;
    uint64_t made = 0;
    std::set<std::string> names;  // the files it holds sums of
  };
  Journal& JournalIn(const std::string& folder);
  bool FoldDoneJournals(const std::string& folder, os::Error* error);
  bool WriteManifest(const std::string& folder, os::SmallFileFlush* together, os::Error* error);

  std::map<std::string, Journal> journals_;  // by day folder
  os::SmallFileFlush together_;  // Keep's, whose last names it holds
};
