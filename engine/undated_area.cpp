#include "undated_area.h"

#include <cctype>
#include <cstring>
#include <string>

#include "ansi_path.h"
#include "archive_name.h"
#include "archive_path.h"
#include "drop_session.h"
#include "filing_steps.h"
#include "sum_store.h"
#include "system_files.h"

namespace {

// How many numbered names are tried before the file fails: more than any
// card holds of one name.
constexpr int kLastUndatedNumber = 9999;

// The path of sourcePath below root, the PATH walked; a PATH that is the
// file itself (or no PATH at all) gives its name.
std::string PathBelow(const std::string& root, const char* sourcePath) {
  const size_t length = root.size();
  if (length > 0 && length < std::strlen(sourcePath) && std::strncmp(root.c_str(), sourcePath, length) == 0) {
    if (root[length - 1] == os::kSeparator) return sourcePath + length;
    if (sourcePath[length] == os::kSeparator) return sourcePath + length + 1;
  }
  return ansi_path::FileName(sourcePath);
}

// The manifest's name, in any letter case (FAT and NTFS ignore it), is the
// folder's sums', never a kept file's.
bool IsManifestName(const std::string& name) {
  if (name.size() != std::strlen(kManifestName)) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != kManifestName[i]) return false;
  }
  return true;
}

// Makes each folder of the undated area from the archive root down to
// folder, the first time the drop keeps a file there, and cleans it of
// what killed copies left. A dry run makes nothing: it fails only where a
// real run would, a file standing where a folder belongs.
bool PrepareUndatedFolder(DropSession& drop, const std::string& folder, size_t rootLength, FilingFailure* failure) {
  if (!drop.FirstUseOfUndatedFolder(folder)) return true;
  for (size_t end = folder.find(os::kSeparator, rootLength + 1);; end = folder.find(os::kSeparator, end + 1)) {
    const std::string level = folder.substr(0, end);
    os::Error error;
    if (!drop.DryRun() && os::CreateFolder(level.c_str(), &error)) {
      // Made just now: it holds nothing a killed copy left.
    } else if (os::IsFolder(level.c_str())) {
      if (end == std::string::npos && !drop.DryRun()) os::RemoveStaleCopies(level.c_str());
    } else if (os::PathExists(level.c_str())) {
      *failure = {FilingReason::kCopyFailed, "a file stands where the undated area's folder belongs: " + level};
      return false;
    } else if (!drop.DryRun()) {
      *failure = {ArchiveFailureReason(error.kind()), error.Message()};
      return false;
    }
    if (end == std::string::npos) return true;
  }
}

}  // namespace

std::string UndatedName(const std::string& name, int number) {
  if (number == 0) return name;
  const char* extension = ansi_path::Extension(name.c_str());
  const size_t stem = name.size() - std::strlen(extension);
  return name.substr(0, stem) + "#" + std::to_string(number) + extension;
}

bool TakenIntoUndated(const Decision& decision, const char* sourcePath, const char* companionOf,
                      const DropSession& drop) {
  if (decision.outcome != FilingOutcome::kPassedOver) return false;
  switch (decision.reason) {
    case FilingReason::kNoDate:
    case FilingReason::kNoCaptureDate:
    case FilingReason::kDateOutOfRange:
    case FilingReason::kNotMediaContent:
    case FilingReason::kNotMediaName:
    case FilingReason::kOrphanCompanion: break;
    // A companion of a file that failed waits for it to be filed.
    case FilingReason::kShotNotFiled:
      if (companionOf && companionOf[0] && drop.LastKeptUndated() == companionOf) break;
      return false;
    default: return false;
  }
  return SystemFileReason(sourcePath, false) == nullptr && !IsAvchdIndex(sourcePath);
}

Decision KeepUndated(DropSession& drop, const char* sourcePath, const Decision& passedOver) {
  char area[kPathBufferSize];
  if (!MakeArchivePath(kUndatedFolder, area)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
  const std::string path = std::string(area) + os::kSeparator + PathBelow(drop.PathRoot(), sourcePath);
  const size_t cut = path.find_last_of(os::kSeparator);
  const std::string folder = path.substr(0, cut), name = path.substr(cut + 1);
  os::SourceFile source;
  Decision refusal;
  // What the archive would take for a name reservation is never kept.
  if (!OpenSource(sourcePath, drop, source, &refusal)) return refusal;
  if (!MayFile(source, &refusal)) return passedOver;
  // The first name free or holding the same bytes, as a day folder's numbers are taken.
  for (int number = IsManifestName(name) ? 1 : 0; number <= kLastUndatedNumber; ++number) {
    const std::string dest = folder + os::kSeparator + UndatedName(name, number);
    if (!os::PathFits(dest.c_str())) return Failed(FilingReason::kPathTooLong, "", dest);
    CopyTicket heldBy = 0;
    const NameHolder holder = drop.HolderOf(dest.c_str(), source, &heldBy);
    if (holder == NameHolder::kAnotherPhoto) continue;
    Decision kept;
    if (holder == NameHolder::kThisPhoto) {
      kept = Decision{FilingOutcome::kAlreadyHeld, FilingReason::kNone, "", dest};
      kept.copy = heldBy;
    } else if (!drop.Rules().keepUndated) {
      return passedOver;  // looked up only, and not held
    } else {
      FilingFailure failure;
      if (!PrepareUndatedFolder(drop, folder, std::strlen(area) - std::strlen(kUndatedFolder) - 1, &failure)) {
        return Failed(failure, dest);
      }
      // Named at dest or not at all: a copy of the undated area has no number to lower.
      kept = CopyToFreeName(drop, sourcePath, source, NumberedName{folder, CaptureTime{}, 0, ""}, dest.c_str(), true);
    }
    kept.kind = passedOver.kind;
    kept.dateSource = kUndatedFolder;
    // What kept it out of the dated tree, in its report.
    if (IsInArchive(kept.outcome)) {
      drop.NoteKeptUndated(sourcePath);
      kept.detail = FilingReasonText(passedOver.reason) + (passedOver.detail.empty() ? "" : ": " + passedOver.detail);
    }
    return kept;
  }
  return Failed(FilingReason::kNoFreeNumber, "names up to #" + std::to_string(kLastUndatedNumber) + " hold other files", path);
}
