#include "archive_check.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "archive_companion_check.h"
#include "archive_findings.h"
#include "archive_media_check.h"
#include "archive_name.h"
#include "archive_sum_check.h"
#include "archive_undated_check.h"
#include "clock_record.h"
#include "check_times.h"
#include "day_folder_names.h"
#include "file_compare.h"
#include "os.h"
#include "sum_store.h"
#include "sum_journal.h"
#include "undated_area.h"

namespace {

// A mount that keeps listings (sshfs) may still list a name another machine
// removed: what is listed is opened before it is told of.
bool StillThere(const std::string& path) {
  os::SourceFile file;
  return file.OpenToCompare(path.c_str()) || os::PathExists(path.c_str());
}

constexpr int kDayDepth = 3;  // root/YYYY/MM/DD

// The date field that names the folders at each depth below the root.
constexpr CaptureField kFolderFields[kDayDepth] = {CaptureField::kYear, CaptureField::kMonth, CaptureField::kDay};

// One file of a day folder, kept until the folder is done so that files
// of one second and one extension can be compared.
struct DayFile {
  std::string path;
  std::string second;  // "YYYYMMDD-HHMMSS"
  std::string extension;
  uint64_t size;
};

// Names that Windows Explorer and macOS's Finder write into any folder they
// show, and the folder that fsck keeps at a volume's root.
bool IsSystemEntry(const std::string& name, int depth, bool folder) {
  if (folder) return depth == 0 && name == "lost+found";
  static const char* const kSystemFiles[] = {"thumbs.db", "desktop.ini", ".ds_store"};
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* system : kSystemFiles) {
    if (lower == system) return true;
  }
  return false;
}

std::vector<std::string> SortedNames(const std::string& folder, bool* listed) {
  std::vector<std::string> names;
  std::string pattern = folder + os::kSeparator + "*.*";
  os::FolderSearch search;
  os::Error error;
  if (search.Start(pattern.c_str(), &error)) {
    bool more;
    do {
      more = search.Next();
      std::string name = search.Name();
      if (!name.empty() && name != "." && name != "..") names.push_back(name);
    } while (more);
  }
  *listed = error.ok();
  std::sort(names.begin(), names.end());
  return names;
}

// Walks the folders below the root: the date folders are looked into, each
// file of a day folder goes to the check of its kind, and the files of one
// second are held against each other when their folder is done.
class ArchiveChecker {
 public:
  ArchiveChecker(ArchiveFindings& findings, const ArchiveCheckSettings& settings)
      : findings_(findings), settings_(settings), sums_(findings, settings) {}

  void CheckFolder(const std::string& folder, const std::string& below, int depth);

 private:
  void CheckEntry(const std::string& folder, const std::string& below, const std::string& name, int depth,
                  std::vector<DayFile>* day);
  // A file of the archive's name form in a day folder, at relative.
  void CheckArchiveFile(const std::string& path, const std::string& relative, const std::string& name,
                        const CaptureTime& named, int number, const std::string& extension, std::vector<DayFile>* day);
  void CheckSameSecond(const std::vector<DayFile>& day);

  // True once the settings' stop asks it, with where the check stopped.
  bool Stopping(const std::string& folder);

  ArchiveFindings& findings_;
  const ArchiveCheckSettings& settings_;
  DayFolderNames dayNames_;  // the names of the day folder being checked
  ArchiveSumCheck sums_;     // the sums of the day folder being checked
  std::map<std::string, ClockRecordLine> dayClocks_;  // its clock corrections, by name
};

void ArchiveChecker::CheckFolder(const std::string& folder, const std::string& below, int depth) {
  bool listed;
  std::vector<std::string> names = SortedNames(folder, &listed);
  if (!listed) {
    findings_.Tell(folder, ArchiveProblem::kUnreadable, "cannot be listed");
    return;
  }
  if (depth == kDayDepth) {
    ++findings_.Totals().dayFolders;
    dayNames_ = DayFolderNames(names);
    sums_.StartDayFolder(folder, names);
    dayClocks_.clear();
    for (const std::string& name : names) {
      if (!IsClockRecordFileName(name.c_str())) continue;
      dayClocks_ = ReadClockRecords(folder);
      break;
    }
  }
  std::vector<DayFile> day;
  for (const std::string& name : names) {
    if (Stopping(folder)) break;
    CheckEntry(folder, below, name, depth, &day);
  }
  CheckSameSecond(day);
  if (depth == kDayDepth) sums_.EndDayFolder(names);
}

void ArchiveChecker::CheckEntry(const std::string& folder, const std::string& below, const std::string& name,
                                int depth, std::vector<DayFile>* day) {
  std::string path = folder + os::kSeparator + name;
  std::string relative = below.empty() ? name : below + '/' + name;
  bool isFolder = os::IsFolder(path.c_str());
  if (IsSystemEntry(name, depth, isFolder)) {
    findings_.Tell(path, ArchiveProblem::kSystemEntry,
                   isFolder ? "the file system's repair folder, not a problem" : "written by Explorer or Finder, not a problem");
    return;
  }
  if (isFolder) {
    if (depth == 0 && name == kUndatedFolder) {
      CheckUndatedArea(path, SortedNames, findings_, settings_);
    } else if (depth < kDayDepth && IsDateFolderName(name.c_str(), kFolderFields[depth])) {
      CheckFolder(path, relative, depth + 1);
    } else {
      findings_.Tell(path, ArchiveProblem::kStrayFolder);
    }
    return;
  }
  if (os::IsCopyTempName(name.c_str())) {
    // Another run's manifest being replaced just now is nothing left behind.
    os::CopyOwner writer;
    if (os::ReadSumTempName(name.c_str(), &writer) && !os::SumJournalDone(writer)) return;
    if (StillThere(path)) findings_.Tell(path, ArchiveProblem::kTemporaryFile);
    return;
  }
  // The day folder's sums are read with the folder, and its files judged by them.
  if (depth == kDayDepth && (IsSumFileName(name.c_str()) || name == kCheckTimesName)) return;
  // So are the clock corrections its names were made with; the root's
  // journals list the corrections filed with.
  if ((depth == kDayDepth || depth == 0) && IsClockRecordFileName(name.c_str()) &&
      (depth == kDayDepth || name != kClockRecordName)) {
    return;
  }
  CaptureTime named;
  int number;
  std::string extension;
  if (depth != kDayDepth || !ParseArchiveFileName(name.c_str(), &named, &number, &extension)) {
    CheckArchiveCompanion(path, name, relative, depth == kDayDepth, dayNames_, sums_, findings_);
    return;
  }
  CheckArchiveFile(path, relative, name, named, number, extension, day);
}

void ArchiveChecker::CheckArchiveFile(const std::string& path, const std::string& relative, const std::string& name,
                                      const CaptureTime& named, int number, const std::string& extension,
                                      std::vector<DayFile>* day) {
  // Only a small file is read for this; an empty one is told as any empty
  // file is.
  uint64_t bytes = 0;
  if (os::GetFileSize(path.c_str(), &bytes) && bytes > 0 && bytes < os::kReservationSizeLimit &&
      os::IsNameReservation(path.c_str())) {
    findings_.Tell(path, ArchiveProblem::kTemporaryFile, "a name reserved by a copy that was stopped; never a photo");
    return;
  }
  if (!StillThere(path)) return;
  char expected[64];
  FormatArchiveName(named, number, extension.c_str(), '/', true, expected, sizeof expected);
  if (relative != expected) {
    findings_.Tell(path, ArchiveProblem::kMisplaced, std::string("belongs in ") + std::string(expected, 10));
    return;
  }
  // An archive extension always names a type of its own spelling.
  media::MediaKind kind = media::FindMediaType(extension.c_str())->kind;
  ++findings_.Totals().files;
  if (!sums_.Before(path, name, kind, false)) {
    // Passed over, yet a file filed since may be a copy of it.
    uint64_t size = 0;
    if (sums_.PassedOver() && os::GetFileSize(path.c_str(), &size)) day->push_back({path, name.substr(0, 15), extension, size});
    return;
  }
  const uint64_t asFiled = findings_.AsFiledFaults();
  uint64_t size = 0;
  std::string zone;
  const auto clock = dayClocks_.find(name);
  bool good = CheckArchiveMedia(path, named, kind, dayNames_, findings_, &size, &zone,
                                clock == dayClocks_.end() ? nullptr : &clock->second);
  findings_.Read(size);
  if (size > 0) day->push_back({path, name.substr(0, 15), extension, size});
  sums_.After(path, kind, !good || findings_.AsFiledFaults() != asFiled, zone);
}

void ArchiveChecker::CheckSameSecond(const std::vector<DayFile>& day) {
  // Names sort by second, so files of one second stand together; only
  // those of one extension can be copies of one another.
  for (size_t first = 0; first < day.size();) {
    size_t end = first;
    while (end < day.size() && day[end].second == day[first].second) ++end;
    for (size_t later = first + 1; later < end; ++later) {
      for (size_t earlier = first; earlier < later; ++earlier) {
        const DayFile& a = day[earlier];
        const DayFile& b = day[later];
        if (a.extension == b.extension && a.size == b.size && CompareFiles(a.path.c_str(), b.path.c_str()) == 0) {
          findings_.Tell(b.path, ArchiveProblem::kDuplicate, "same bytes as " + a.path,
                         media::FindMediaType(b.extension.c_str())->kind);
          break;
        }
      }
    }
    first = end;
  }
}

bool ArchiveChecker::Stopping(const std::string& folder) {
  ArchiveCheckTotals& totals = findings_.Totals();
  if (!totals.stopped && settings_.stop && settings_.stop(settings_.context)) {
    totals.stopped = true;
    totals.stoppedIn = folder;
  }
  return totals.stopped;
}

}  // namespace

ArchiveCheckTotals CheckArchive(const char* root, const ArchiveCheckSettings& settings) {
  ArchiveFindings findings(settings.everyFile, settings.listener, settings.context, settings.progress);
  ArchiveChecker(findings, settings).CheckFolder(root, "", 0);
  return findings.Totals();
}

ArchiveCheckTotals CheckArchive(const char* root, bool everyFile, ArchiveCheckListener listener, void* context,
                                ArchiveCheckProgress progress) {
  ArchiveCheckSettings settings;
  settings.everyFile = everyFile;
  settings.listener = listener;
  settings.context = context;
  settings.progress = progress;
  return CheckArchive(root, settings);
}
