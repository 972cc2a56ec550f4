#include "shot_filing.h"

#include <optional>
#include <utility>

#include "ansi_path.h"
#include "capture_seconds.h"
#include "drop_session.h"
#include "drop_state.h"
#include "filing.h"
#include "filing_steps.h"
#include "live_photo_id.h"
#include "media_date.h"
#include "source_media.h"
#include "thumbnail_date.h"

namespace {

// What a file of a shot whose main file was not filed is told: a stop
// leaves it alone as it left the main file; else it goes the main file's
// way, for that reason.
Decision NotFiled(const Decision& main, const std::string& mainPath) {
  if (main.outcome == FilingOutcome::kNotAttempted) return Decision{main.outcome, main.reason, main.detail, ""};
  std::string detail = mainPath + ": " + FilingReasonText(main.reason);
  if (!main.detail.empty()) detail += ": " + main.detail;
  return main.outcome == FilingOutcome::kFailed ? Failed(FilingReason::kShotNotFiled, detail)
                                                : PassedOver(FilingReason::kShotNotFiled, detail);
}

}  // namespace

struct FolderShots::Member {
  size_t file = 0;  // in the plan
  os::SourceFile source;
  DatedSource dated;
  Decision refusal;
  bool ok = false;  // open, and dated in range
  CaptureTime time{};
  std::optional<std::string> contentId;  // a Live Photo half's, where one was read
};

namespace {

// The bytes found at an archive name: free, this file's, or another's.
class ShotNames {
 public:
  ShotNames(DropSession& drop, const CaptureTime& t) : drop_(drop), t_(t) {}

  bool Name(int number, const char* extension, char (&dest)[kPathBufferSize]) const {
    return MakeArchiveName(t_, number, extension, dest);
  }

  // True when dest is free, or holds the bytes of the file at path (open
  // in source, or opened here when source is nullptr).
  bool FreeOrSame(const char* dest, const char* path, os::SourceFile* source) const {
    if (drop_.IsFree(dest)) return true;
    os::SourceFile own;
    if (!source) {
      // A file that can't be read keeps no number from the shot: its own
      // filing tells why.
      if (!own.Open(path, DropStopping)) return true;
      source = &own;
    }
    return drop_.HolderOf(dest, *source) == NameHolder::kThisPhoto;
  }

 private:
  DropSession& drop_;
  const CaptureTime& t_;
};

// The number other than number under which the second's name of extension
// holds the file open in source, or -1. Names are looked at upwards, up to
// the first free one above number: a file takes the lowest number its
// shot's names fit, so it is seldom held above a free name of its kind.
int HeldElsewhere(const ShotNames& names, DropSession& drop, const char* extension, int number,
                  os::SourceFile& source) {
  for (int at = 0; at <= kLastPhotoNumber; ++at) {
    char dest[kPathBufferSize];
    if (at == number) continue;
    if (!names.Name(at, extension, dest)) return -1;
    if (drop.IsFree(dest)) {
      if (at > number) return -1;
      continue;
    }
    if (drop.HolderOf(dest, source) == NameHolder::kThisPhoto) return at;
  }
  return -1;
}

}  // namespace

FolderShots::FolderShots(DropSession& drop, std::vector<std::string> paths)
    : drop_(drop), paths_(std::move(paths)) {
  std::vector<std::string> names;
  names.reserve(paths_.size());
  for (const std::string& path : paths_) names.emplace_back(ansi_path::FileName(path.c_str()));
  plan_ = PlanFolder(names);
  groupFiled_.assign(plan_.groups.size(), false);
}

FolderShots::~FolderShots() = default;

void FolderShots::FileAt(size_t i) {
  const FolderPlan::File& file = plan_.files[i];
  switch (file.use) {
    case FolderPlan::Use::kAlone:
      (void)FilePhoto(paths_[i].c_str());
      return;
    case FolderPlan::Use::kOrphan: {
      Decision orphan = PassedOver(FilingReason::kOrphanCompanion, "looked for " + file.lookedFor + " in its folder");
      orphan.kind = CompanionKindName(file.reading.kind);
      ReportDecision(drop_, paths_[i].c_str(), orphan);
      return;
    }
    case FolderPlan::Use::kSharedJson: {
      std::string sharers;
      for (const std::string& name : file.takeout.sharers) sharers += (sharers.empty() ? "" : " and ") + name;
      Decision shared = PassedOver(FilingReason::kTakeoutJsonShared, sharers + " both lead to it, so neither takes it");
      shared.kind = CompanionKindName(CompanionKind::kTakeoutJson);
      ReportDecision(drop_, paths_[i].c_str(), shared);
      return;
    }
    case FolderPlan::Use::kMedia:
      if (!groupFiled_[file.group]) FileGroup(file.group);
      return;
    case FolderPlan::Use::kCompanion:
      return;  // filed with its owner's group
  }
}

void FolderShots::FileGroup(size_t group) {
  groupFiled_[group] = true;
  const std::vector<size_t>& files = plan_.groups[group];
  std::vector<std::unique_ptr<Member>> members;
  std::vector<MediaFacts> facts;
  // Identifiers are read only where a still and a movie may pair.
  bool hasStill = false, hasMovie = false;
  for (size_t file : files) {
    hasStill = hasStill || plan_.files[file].role == MediaRole::kStill;
    hasMovie = hasMovie || plan_.files[file].role == MediaRole::kMovie;
  }
  for (size_t file : files) {
    std::unique_ptr<Member> member(new Member);
    member->file = file;
    const char* path = paths_[file].c_str();
    member->ok = OpenAndDate(path, drop_, member->source, &member->dated, &member->refusal,
                             &plan_.files[file].takeout) &&
                 TestDate(member->dated, &member->time, &member->refusal);
    // A camera writes its own clock's time into a video's thumbnail, where
    // the movie header may hold it as if it were UTC.
    if (plan_.files[file].type->kind == media::MediaKind::kVideo && member->source.IsOpen()) {
      for (size_t companion : plan_.companions[group]) {
        const FolderPlan::File& thumbnail = plan_.files[companion];
        if (thumbnail.owner != file || thumbnail.reading.kind != CompanionKind::kThm) continue;
        os::SourceFile source;
        if (!os::PathFits(paths_[companion].c_str()) || !source.Open(paths_[companion].c_str(), DropStopping)) break;
        SourceMedia bytes(source);
        media::MediaDate date;
        CaptureTime time;
        if (ReadThumbnailDate(bytes, &date, &time)) {
          for (size_t c = 0; c < sizeof member->dated.date; ++c) member->dated.date[c] = date.text[c];
          member->dated.extension = plan_.files[file].type->archiveExtension;
          member->dated.dateSource = kThumbnailDateSource;
          member->time = time;
          member->ok = true;
        }
        break;
      }
    }
    const MediaRole role = plan_.files[file].role;
    if (hasStill && hasMovie && (role == MediaRole::kStill || role == MediaRole::kMovie) && member->source.IsOpen()) {
      SourceMedia bytes(member->source);
      member->contentId = media::ReadContentIdentifier(plan_.files[file].type->kind, bytes);
    }
    facts.push_back(MediaFacts{file, role, member->ok, member->ok ? CaptureSeconds(member->time) : 0,
                               member->contentId ? &*member->contentId : nullptr});
    members.push_back(std::move(member));
  }
  for (const std::vector<size_t>& shot : FormShots(facts)) FileShot(shot, members);
}

void FolderShots::FileShot(const std::vector<size_t>& shot, std::vector<std::unique_ptr<Member>>& members) {
  Member& main = *members[shot[0]];
  const std::string& mainPath = paths_[main.file];
  const size_t group = plan_.files[main.file].group;
  std::vector<size_t> companions;
  for (size_t companion : plan_.companions[group]) {
    for (size_t member : shot) {
      if (plan_.files[companion].owner == members[member]->file) companions.push_back(companion);
    }
  }
  // Each file of the shot but the main one is reported with its main file.
  auto report = [&](size_t file, Decision decision, const char* kind, const char* dateSource) {
    decision.kind = kind;
    decision.dateSource = dateSource;
    ReportDecision(drop_, paths_[file].c_str(), decision, file == main.file ? "" : mainPath.c_str());
  };
  auto companionKind = [&](size_t file) { return CompanionKindName(plan_.files[file].reading.kind); };
  auto reportAll = [&](const Decision& first, const Decision& rest) {
    report(main.file, first, main.dated.kind, "");
    for (size_t i = 1; i < shot.size(); ++i) {
      const Member& member = *members[shot[i]];
      report(member.file, member.ok || member.source.IsOpen() ? rest : member.refusal, member.dated.kind, "");
    }
    for (size_t companion : companions) report(companion, rest, companionKind(companion), "");
  };

  if (!main.ok) {
    reportAll(main.refusal, NotFiled(main.refusal, mainPath));
    return;
  }
  char folder[kPathBufferSize];
  FilingFailure failure;
  if (!drop_.PrepareDayFolder(main.time, folder, &failure)) {
    const Decision failed = Failed(failure);
    reportAll(failed, failed);
    return;
  }

  const ShotNames names(drop_, main.time);
  auto extensionOf = [&](size_t file) { return plan_.files[file].type->archiveExtension; };
  auto companionTail = [&](size_t companion) {
    const FolderPlan::File& file = plan_.files[companion];
    return CompanionArchiveTail(file.reading, extensionOf(file.owner));
  };
  // Two companions whose names ask for one archive name (X.LRV and
  // GL....LRV of one video): the first takes it; the second is judged
  // against it when filed, never in the choice of a number.
  std::vector<size_t> nameTakenBy(companions.size(), companions.size());
  for (size_t i = 0; i < companions.size(); ++i) {
    for (size_t j = 0; j < i && nameTakenBy[i] == companions.size(); ++j) {
      if (companionTail(companions[j]) == companionTail(companions[i])) nameTakenBy[i] = j;
    }
  }
  // True when at number every file of the shot but the main one is free or
  // held already.
  auto othersFitAt = [&](int number) {
    char dest[kPathBufferSize];
    for (size_t i = 1; i < shot.size(); ++i) {
      Member& member = *members[shot[i]];
      if (names.Name(number, extensionOf(member.file), dest) &&
          !names.FreeOrSame(dest, paths_[member.file].c_str(), &member.source)) {
        return false;
      }
    }
    for (size_t i = 0; i < companions.size(); ++i) {
      if (nameTakenBy[i] == companions.size() && names.Name(number, companionTail(companions[i]).c_str(), dest) &&
          !names.FreeOrSame(dest, paths_[companions[i]].c_str(), nullptr)) {
        return false;
      }
    }
    return true;
  };

  // The lowest number at which every file of the shot is free or held
  // already; a main file held under a number keeps the shot at it.
  int number = 0;
  bool mainHeld = false;
  int mainFreeAt = -1;  // the number just found free for the main file
  for (; number <= kLastPhotoNumber; ++number) {
    char dest[kPathBufferSize];
    if (!names.Name(number, extensionOf(main.file), dest)) {
      const Decision failed = Failed(FilingReason::kCopyFailed, "the archive path is too long");
      reportAll(failed, NotFiled(failed, mainPath));
      return;
    }
    const NameHolder holder = drop_.HolderOf(dest, main.source);
    if (holder == NameHolder::kThisPhoto) mainHeld = true;
    if (holder != NameHolder::kNobody) {
      if (mainHeld) break;
      continue;
    }
    if (othersFitAt(number)) {
      mainFreeAt = number;
      break;
    }
  }
  if (number > kLastPhotoNumber) {
    const Decision failed = Failed(FilingReason::kNoFreeNumber, "numbers 00 to 999 of its second hold other photos or their companions");
    reportAll(failed, NotFiled(failed, mainPath));
    return;
  }

  // A media file of the shot held already under another number of the
  // second is never copied again: the shot moves to that number when the
  // main file is free there and the rest fit, else the file stays held
  // where it is.
  std::vector<int> numberOf(shot.size(), number);
  if (!mainHeld) {
    for (size_t i = 1; i < shot.size(); ++i) {
      Member& member = *members[shot[i]];
      char dest[kPathBufferSize];
      if (!member.source.IsOpen() || !names.Name(number, extensionOf(member.file), dest) || !drop_.IsFree(dest)) continue;
      const int held = HeldElsewhere(names, drop_, extensionOf(member.file), number, member.source);
      if (held < 0) continue;
      if (held > number && names.Name(held, extensionOf(main.file), dest) && drop_.IsFree(dest) && othersFitAt(held)) {
        numberOf.assign(shot.size(), held);
        break;
      }
      numberOf[i] = held;
    }
    number = numberOf[0];
  }

  // Each file at its name: a copy where it is free, held where it holds
  // the same bytes. Another file under the name of a shot's member is
  // never replaced.
  auto fileAt = [&](const char* path, os::SourceFile& source, const char* extension, int at, bool isMain) {
    char dest[kPathBufferSize];
    if (!names.Name(at, extension, dest)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
    Decision decision;
    // A shot of more than one file shares its number, whatever a later look
    // at the archive finds free below it.
    const bool keepsNumber = shot.size() + companions.size() > 1;
    // The main file's name was found free just now, and nothing of this
    // drop has taken a name since; a name taken meanwhile by another run
    // fails the copy's naming, which never replaces.
    if (isMain && at == mainFreeAt) return CopyToFreeName(drop_, path, source, dest, folder, keepsNumber);
    if (FileAtName(drop_, path, source, dest, folder, &decision, keepsNumber)) return decision;
    if (isMain) return Failed(FilingReason::kCopyFailed, "another file took the archive name meanwhile", dest);
    return Failed(FilingReason::kCompanionDiffers,
                  std::string(dest) + " in the archive holds other bytes than " + path + ", and is kept as it is", dest);
  };
  Decision mainDecision = fileAt(mainPath.c_str(), main.source, extensionOf(main.file), number, true);
  MarkCutShort(main.dated, &mainDecision);
  report(main.file, mainDecision, main.dated.kind, main.dated.dateSource);
  const bool mainFiled = mainDecision.outcome == FilingOutcome::kCopied || mainDecision.outcome == FilingOutcome::kAlreadyHeld;
  for (size_t i = 1; i < shot.size(); ++i) {
    Member& member = *members[shot[i]];
    const char* path = paths_[member.file].c_str();
    Decision refusal;
    Decision decision = !mainFiled ? NotFiled(mainDecision, mainPath)
                        : !MayRead(path, drop_, &refusal)
                            ? refusal
                            : fileAt(path, member.source, extensionOf(member.file), numberOf[i], false);
    MarkCutShort(member.dated, &decision);
    report(member.file, decision, member.dated.kind, member.ok ? member.dated.dateSource : "");
  }
  for (size_t i = 0; i < companions.size(); ++i) {
    const char* path = paths_[companions[i]].c_str();
    Decision decision;
    os::SourceFile source;
    if (!mainFiled) {
      decision = NotFiled(mainDecision, mainPath);
    } else if (MayRead(path, drop_, &decision) && OpenSource(path, source, &decision) && MayFile(source, &decision)) {
      decision = fileAt(path, source, companionTail(companions[i]).c_str(), number, false);
      if (nameTakenBy[i] != companions.size() && decision.reason == FilingReason::kCompanionDiffers) {
        decision = PassedOver(FilingReason::kCompanionNameTaken,
                              paths_[companions[nameTakenBy[i]]] + " is filed under " + decision.archivePath +
                                  ", the name both ask for");
      }
    }
    report(companions[i], decision, companionKind(companions[i]), "");
  }
}
