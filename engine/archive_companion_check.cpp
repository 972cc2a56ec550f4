/*
 * Puts one companion through its checks in order: name, day folder, owner, sum, then content. The
 * first failure told here ends the check. Once sums.Before returns true, each way out calls
 * sums.After, whose last argument is true when a fault was found.
 */
#include "archive_companion_check.h"

#include "archive_name.h"
#include "companion_kind.h"
#include "media_kind.h"
#include "os.h"
#include "takeout_date.h"
#include "xml_start.h"

namespace {

// Its owner: the media file its name carries, or any of its base.
bool OwnerHeld(const std::string& base, const std::string& ownerExtension, const DayFolderNames& day) {
  // A base that carries its owner's extension accepts that one file only; without one, a file of
  // any media type's archive extension will do.
  if (!ownerExtension.empty()) return day.Holds(base + ownerExtension);
  int count = 0;
  const media::MediaType* types = media::MediaTypes(&count);
  for (int i = 0; i < count; ++i) {
    if (day.Holds(base + types[i].archiveExtension)) return true;
  }
  return false;
}

}  // namespace

void CheckArchiveCompanion(const std::string& path, const std::string& name, const std::string& relative,
                           bool inDayFolder, const DayFolderNames& day, ArchiveSumCheck& sums,
                           ArchiveFindings& findings) {
  std::string base;
  std::string ownerExtension;
  CompanionKind kind;
  if (!inDayFolder || !ParseCompanionArchiveName(name.c_str(), &base, &kind, &ownerExtension)) {
    findings.Tell(path, ArchiveProblem::kStrayFile, !inDayFolder ? "outside a day folder" : "");
    return;
  }
  CaptureTime named;
  int number;
  std::string extension;
  // The .jpg only gives the base a media name's form, so that its date and number can be read; the
  // extension read back is not used.
  ParseArchiveFileName((base + ".jpg").c_str(), &named, &number, &extension);
  char expected[64];
  FormatArchiveName(named, number, "", '/', true, expected, sizeof expected);
  // Eleven characters take in the slash after the day: a name of 20240105 must stand under
  // "2024/01/05/". The detail leaves that slash off.
  if (relative.compare(0, 11, expected, 11) != 0) {
    findings.Tell(path, ArchiveProblem::kMisplaced, std::string("belongs in ") + std::string(expected, 10));
    return;
  }
  // Counted before the owner is looked for, so an orphan is among the files while a misplaced
  // companion is not.
  ++findings.Totals().files;
  if (!OwnerHeld(base, ownerExtension, day)) {
    findings.Tell(path, ArchiveProblem::kOrphanCompanion,
                  ownerExtension.empty() ? "no photo or video " + base + ".* beside it"
                                         : "no " + base + ownerExtension + " beside it");
    return;
  }
  if (!sums.Before(path, name, media::MediaKind::kNone, IsEditSidecar(kind))) return;
  os::SourceFile file;
  os::Error error;
  if (!file.Open(path.c_str(), nullptr, &error)) {
    sums.After(path, media::MediaKind::kNone, true);
    findings.Tell(path, ArchiveProblem::kUnreadable, error.reason());
    return;
  }
  findings.Read(file.Size());
  // Companions of other kinds than XMP, AAE and Takeout JSON pass with no look at their content.
  if ((kind == CompanionKind::kXmp || kind == CompanionKind::kAae) && !LooksLikeXml(file)) {
    findings.Tell(path, ArchiveProblem::kNotXml, CompanionKindName(kind));
    sums.After(path, media::MediaKind::kNone, true);
    return;
  }
  std::string unparsed;
  if (kind == CompanionKind::kTakeoutJson && !TakeoutJsonParses(path.c_str(), &unparsed)) {
    findings.Tell(path, ArchiveProblem::kTakeoutJsonUnparsed, unparsed);
    sums.After(path, media::MediaKind::kNone, true);
    return;
  }
  sums.After(path, media::MediaKind::kNone, false);
}
