#include "shot_filing.h"

#include <utility>

#include "ansi_path.h"
#include "capture_seconds.h"
#include "drop_session.h"
#include "drop_state.h"
#include "filing.h"
#include "filing_steps.h"
#include "media_date.h"
#include "source_media.h"

namespace {

// Where the date of a video dated by its thumbnail came from.
constexpr char kThumbnailDateSource[] = "thm:DateTimeOriginal";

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
  for (size_t file : files) {
    std::unique_ptr<Member> member(new Member);
    member->file = file;
    const char* path = paths_[file].c_str();
    member->ok = OpenAndDate(path, drop_, member->source, &member->dated, &member->refusal) &&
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
        const media::MediaDate date = media::ReadJpegDate(bytes);
        DatedSource dated = member->dated;
        for (size_t c = 0; c < sizeof dated.date; ++c) dated.date[c] = date.text[c];
        CaptureTime time;
        Decision outOfRange;
        if (date.Found() && date.source == media::DateSource::kExifDateTimeOriginal &&
            TestDate(dated, &time, &outOfRange)) {
          member->dated = dated;
          member->dated.extension = plan_.files[file].type->archiveExtension;
          member->dated.dateSource = kThumbnailDateSource;
          member->time = time;
          member->ok = true;
        }
        break;
      }
    }
    // No content identifier is read yet (MediaFacts::contentId): a Live
    // Photo's still and movie pair on their times alone.
    facts.push_back(MediaFacts{file, plan_.files[file].role, member->ok, member->ok ? CaptureSeconds(member->time) : 0});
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

  // The lowest number at which every file of the shot is free or held
  // already; a main file held under a number keeps the shot at it.
  const ShotNames names(drop_, main.time);
  auto extensionOf = [&](size_t file) { return plan_.files[file].type->archiveExtension; };
  auto companionTail = [&](size_t companion) {
    const FolderPlan::File& file = plan_.files[companion];
    return CompanionArchiveTail(file.reading, extensionOf(file.owner));
  };
  int number = 0;
  bool mainHeld = false;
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
    bool othersFit = true;
    for (size_t i = 1; i < shot.size() && othersFit; ++i) {
      Member& member = *members[shot[i]];
      othersFit = !names.Name(number, extensionOf(member.file), dest) ||
                  names.FreeOrSame(dest, paths_[member.file].c_str(), &member.source);
    }
    for (size_t i = 0; i < companions.size() && othersFit; ++i) {
      othersFit = !names.Name(number, companionTail(companions[i]).c_str(), dest) ||
                  names.FreeOrSame(dest, paths_[companions[i]].c_str(), nullptr);
    }
    if (othersFit) break;
  }
  if (number > kLastPhotoNumber) {
    const Decision failed = Failed(FilingReason::kNoFreeNumber, "numbers 00 to 999 of its second hold other photos or their companions");
    reportAll(failed, NotFiled(failed, mainPath));
    return;
  }

  // Each file at its name: a copy where it is free, held where it holds
  // the same bytes. Another file under the name of a shot's member is
  // never replaced.
  auto fileAt = [&](const char* path, os::SourceFile& source, const char* extension, bool isMain) {
    char dest[kPathBufferSize];
    if (!names.Name(number, extension, dest)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
    Decision decision;
    if (FileAtName(drop_, path, source, dest, folder, &decision)) return decision;
    if (isMain) return Failed(FilingReason::kCopyFailed, "another file took the archive name meanwhile", dest);
    return Failed(FilingReason::kCompanionDiffers,
                  std::string(dest) + " in the archive holds other bytes than " + path + ", and is kept as it is", dest);
  };
  Decision mainDecision = fileAt(mainPath.c_str(), main.source, extensionOf(main.file), true);
  MarkCutShort(main.dated, &mainDecision);
  report(main.file, mainDecision, main.dated.kind, main.dated.dateSource);
  const bool mainFiled = mainDecision.outcome == FilingOutcome::kCopied || mainDecision.outcome == FilingOutcome::kAlreadyHeld;
  for (size_t i = 1; i < shot.size(); ++i) {
    Member& member = *members[shot[i]];
    const char* path = paths_[member.file].c_str();
    Decision refusal;
    Decision decision = !mainFiled ? NotFiled(mainDecision, mainPath)
                        : !MayRead(path, drop_, &refusal) ? refusal
                                                          : fileAt(path, member.source, extensionOf(member.file), false);
    MarkCutShort(member.dated, &decision);
    report(member.file, decision, member.dated.kind, member.ok ? member.dated.dateSource : "");
  }
  for (size_t companion : companions) {
    const char* path = paths_[companion].c_str();
    Decision decision;
    os::SourceFile source;
    if (!mainFiled) {
      decision = NotFiled(mainDecision, mainPath);
    } else if (MayRead(path, drop_, &decision) && OpenSource(path, source, &decision)) {
      decision = fileAt(path, source, companionTail(companion).c_str(), false);
    }
    report(companion, decision, companionKind(companion), "");
  }
}
