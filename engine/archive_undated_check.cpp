/*
 * Walks a folder tree depth first and holds each ordinary file against its folder's sums, with no
 * structure check. Each folder gets its own ArchiveSumCheck, taken through StartDayFolder, Before
 * and After for its files, then EndDayFolder, while the findings of the whole tree gather in one
 * ArchiveFindings.
 */
#include "archive_undated_check.h"

#include "archive_sum_check.h"
#include "os.h"
#include "sum_store.h"

namespace {

void CheckUndatedFile(const std::string& path, const std::string& name, ArchiveSumCheck& sums,
                      ArchiveFindings& findings) {
  uint64_t size = 0;
  (void)os::GetFileSize(path.c_str(), &size);
  // A failed size query leaves 0, so such a file goes on to Before and is not taken for a
  // reservation.
  if (size > 0 && size < os::kReservationSizeLimit && os::IsNameReservation(path.c_str())) {
    findings.Tell(path, ArchiveProblem::kTemporaryFile, "a name reserved by a copy that was stopped; never a file kept");
    return;
  }
  ++findings.Totals().files;
  const bool readOn = sums.Before(path, name, media::MediaKind::kNone, false);
  findings.Read(size);
  if (readOn) sums.After(path, media::MediaKind::kNone, false);
}

}  // namespace

void CheckUndatedArea(const std::string& folder, SortedListing list, ArchiveFindings& findings,
                      const ArchiveCheckSettings& settings) {
  bool listed = false;
  const std::vector<std::string> names = list(folder, &listed);
  // Leaving before any sums are loaded keeps a folder that can't be listed from having its summed
  // files told as missing.
  if (!listed) {
    findings.Tell(folder, ArchiveProblem::kUnreadable, "cannot be listed");
    return;
  }
  ArchiveSumCheck sums(findings, settings);
  sums.StartDayFolder(folder, names);
  for (const std::string& name : names) {
    const std::string path = folder + os::kSeparator + name;
    if (os::IsFolder(path.c_str())) {
      CheckUndatedArea(path, list, findings, settings);
    } else if (os::IsCopyTempName(name.c_str())) {
      // The names were listed before StartDayFolder, which removes stale copies when sealing, so
      // this one may be gone by now.
      if (os::PathExists(path.c_str())) findings.Tell(path, ArchiveProblem::kTemporaryFile);
    } else if (!IsSumFileName(name.c_str()) && name != kCheckTimesName) {
      CheckUndatedFile(path, name, sums, findings);
    }
  }
  sums.EndDayFolder(names);
}
