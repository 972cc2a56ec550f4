#include "shot_filing.h"

#include <optional>
#include <utility>

#include "ansi_path.h"
#include "capture_seconds.h"
#include "clock_held.h"
#include "drop_session.h"
#include "file_sum.h"
#include "filing_steps.h"
#include "live_photo_id.h"
#include "media_date.h"
#include "name_wall_clock.h"
#include "sidecar_version.h"
#include "source_media.h"
#include "thumbnail_date.h"
#include "xml_start.h"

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

FolderShots::FolderShots(DropSession& drop, std::vector<std::string> paths)
    : drop_(drop), paths_(std::move(paths)), photoZones_(paths_, drop.Stop()) {
  std::vector<std::string> names;
  names.reserve(paths_.size());
  for (const std::string& path : paths_) names.emplace_back(ansi_path::FileName(path.c_str()));
  plan_ = PlanFolder(names);
  groupFiled_.assign(plan_.groups.size(), false);
  extensions_.assign(plan_.files.size(), nullptr);
}

FolderShots::~FolderShots() = default;

void FolderShots::FileAt(size_t i) {
  const FolderPlan::File& file = plan_.files[i];
  switch (file.use) {
    case FolderPlan::Use::kAlone:
      (void)FileOnItsOwn(drop_, paths_[i].c_str());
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
                             &plan_.files[file].takeout, &photoZones_) &&
                 TestDate(member->dated, &member->time, &member->refusal);
    // A camera writes its own clock's time into a video's thumbnail, where
    // the movie header may hold it as if it were UTC.
    if (plan_.files[file].type->kind == media::MediaKind::kVideo && member->source.IsOpen()) {
      for (size_t companion : plan_.companions[group]) {
        const FolderPlan::File& thumbnail = plan_.files[companion];
        if (thumbnail.owner != file || thumbnail.reading.kind != CompanionKind::kThm) continue;
        os::SourceFile source;
        if (!os::PathFits(paths_[companion].c_str()) || !source.Open(paths_[companion].c_str(), drop_.Stop())) break;
        SourceMedia bytes(source);
        media::MediaDate date;
        CaptureTime time;
        if (ReadThumbnailDate(bytes, &date, &time)) {
          // Its camera's clock as it stands, made into the name's time as
          // every filing date is.
          DatedMoment moment;
          for (size_t c = 0; c < sizeof moment.wallClock; ++c) moment.wallClock[c] = date.text[c];
          NameWallClock(moment, ZoneChoice(), member->dated.date);
          member->dated.extension = plan_.files[file].type->archiveExtension;
          member->dated.dateSource = kThumbnailDateSource;
          member->dated.zone = kThumbnailZone;
          member->ok = ReadCaptureTime(member->dated.date, &member->time) == CaptureField::kNone;
        }
        break;
      }
    }
    // A file read as another kind than its name's pairs as what it is, and
    // is named so.
    const media::MediaType* read = member->ok ? media::FindMediaType(member->dated.extension) : nullptr;
    const bool readAsOther = read && read->kind != plan_.files[file].type->kind;
    if (readAsOther) extensions_[file] = member->dated.extension;
    const MediaRole role = readAsOther ? RoleOf(*read) : plan_.files[file].role;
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

// One shot of a group: its main file, its other media files, and the
// companions of them all, with the archive name each asks for.
struct FolderShots::Shot {
  Member* main;
  std::vector<Member*> others;
  std::vector<size_t> companions;  // files of the plan
  // For each companion, the one before it that asks for the same archive
  // name (X.LRV and GL....LRV of one video), or companions.size(): the
  // first takes the name; the second is judged against it when filed,
  // never in the choice of a number.
  std::vector<size_t> nameTakenBy;
  char folder[kPathBufferSize];
  // How far its names' time lies from its main file's camera time: a
  // clock correction's span, or 0.
  int64_t clockSpan = 0;

  // A shot of more than one file shares its number, whatever a later look
  // at the archive finds free below it.
  bool KeepsNumber() const { return others.size() + companions.size() > 0; }
};

FolderShots::Shot FolderShots::MakeShot(const std::vector<size_t>& members, std::vector<std::unique_ptr<Member>>& all) {
  Shot shot;
  shot.main = all[members[0]].get();
  for (size_t i = 1; i < members.size(); ++i) shot.others.push_back(all[members[i]].get());
  for (size_t companion : plan_.companions[plan_.files[shot.main->file].group]) {
    for (size_t member : members) {
      if (plan_.files[companion].owner == all[member]->file) shot.companions.push_back(companion);
    }
  }
  shot.nameTakenBy.assign(shot.companions.size(), shot.companions.size());
  for (size_t i = 0; i < shot.companions.size(); ++i) {
    for (size_t j = 0; j < i && shot.nameTakenBy[i] == shot.companions.size(); ++j) {
      if (CompanionTail(shot.companions[j]) == CompanionTail(shot.companions[i])) shot.nameTakenBy[i] = j;
    }
  }
  return shot;
}

const char* FolderShots::ExtensionOf(size_t file) const {
  return extensions_[file] ? extensions_[file] : plan_.files[file].type->archiveExtension;
}

std::string FolderShots::CompanionTail(size_t companion) const {
  const FolderPlan::File& file = plan_.files[companion];
  return CompanionArchiveTail(file.reading, ExtensionOf(file.owner));
}

// Each file of the shot but the main one is reported with its main file.
void FolderShots::Report(const Shot& shot, size_t file, Decision decision, const char* kind, const char* dateSource) {
  decision.kind = kind;
  decision.dateSource = dateSource;
  const size_t main = shot.main->file;
  ReportDecision(drop_, paths_[file].c_str(), std::move(decision), file == main ? "" : paths_[main].c_str());
}

void FolderShots::ReportAll(const Shot& shot, const Decision& first, const Decision& rest) {
  Report(shot, shot.main->file, first, shot.main->dated.kind, "");
  for (const Member* member : shot.others) {
    Report(shot, member->file, member->ok || member->source.IsOpen() ? rest : member->refusal, member->dated.kind, "");
  }
  for (size_t companion : shot.companions) Report(shot, companion, rest, CompanionKindName(plan_.files[companion].reading.kind), "");
}

void FolderShots::FileShot(const std::vector<size_t>& members, std::vector<std::unique_ptr<Member>>& all) {
  Shot shot = MakeShot(members, all);
  Member& main = *shot.main;
  const std::string& mainPath = paths_[main.file];
  if (!main.ok) return ReportAll(shot, main.refusal, NotFiled(main.refusal, mainPath));
  // The shot goes where its main file is held already, by any clock.
  main.time = SecondHoldingPhoto(drop_, mainPath.c_str(), main.source, main.dated, main.time);
  shot.clockSpan = ClockSpan(main.dated, main.time);
  NoteCorrectedName(drop_, mainPath.c_str(), main.dated, shot.clockSpan);
  for (Member* member : shot.others) {
    if (member->ok) NoteCorrectedName(drop_, paths_[member->file].c_str(), member->dated, shot.clockSpan);
  }
  FilingFailure failure;
  if (!drop_.PrepareDayFolder(main.time, shot.folder, &failure)) {
    const Decision failed = Failed(failure);
    return ReportAll(shot, failed, failed);
  }
  ShotNumber choice;
  if (!ChooseNumber(shot, &choice)) return;
  const NumberedName name{shot.folder, main.time, choice.number, ExtensionOf(main.file)};
  Decision mainDecision = FileMainAt(drop_, mainPath.c_str(), main.source, name, choice, shot.KeepsNumber());
  MarkCutShort(main.dated, &mainDecision);
  MarkNote(main.dated, &mainDecision);
  MarkClock(main.dated, shot.clockSpan, &mainDecision);
  const bool mainFiled = IsInArchive(mainDecision.outcome);
  const Decision notFiled = mainFiled ? Decision() : NotFiled(mainDecision, mainPath);
  Report(shot, main.file, std::move(mainDecision), main.dated.kind, main.dated.dateSource);
  FileOthers(shot, choice, mainFiled ? nullptr : &notFiled);
  FileCompanions(shot, name, mainFiled ? nullptr : &notFiled);
}

bool FolderShots::ChooseNumber(const Shot& shot, ShotNumber* choice) {
  std::vector<ShotName> names{ShotName{ExtensionOf(shot.main->file), paths_[shot.main->file].c_str(), &shot.main->source, true}};
  for (Member* member : shot.others) names.push_back(ShotName{ExtensionOf(member->file), paths_[member->file].c_str(), &member->source, true});
  for (size_t i = 0; i < shot.companions.size(); ++i) {
    if (shot.nameTakenBy[i] != shot.companions.size()) continue;
    names.push_back(ShotName{CompanionTail(shot.companions[i]), paths_[shot.companions[i]].c_str(), nullptr, false});
  }
  *choice = ChooseShotNumber(drop_, shot.main->time, names);
  if (choice->found == ShotNumber::Found::kNumber) return true;
  const Decision failed = choice->found == ShotNumber::Found::kPathTooLong
      ? Failed(FilingReason::kCopyFailed, "the archive path is too long")
      : Failed(FilingReason::kNoFreeNumber, "numbers 00 to 999 of its second hold other photos or their companions");
  ReportAll(shot, failed, NotFiled(failed, paths_[shot.main->file]));
  return false;
}

// A file of the shot but its main one at its name: a copy where it is
// free, held where it holds the same bytes. Another file under the name of
// a shot's member is never replaced.
Decision FolderShots::FileOtherAt(const Shot& shot, const char* path, os::SourceFile& source, const NumberedName& name) {
  char dest[kPathBufferSize];
  if (!name.ArchivePath(dest)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
  Decision decision;
  if (FileAtName(drop_, path, source, name, dest, &decision, shot.KeepsNumber())) return decision;
  return Failed(FilingReason::kCompanionDiffers,
                std::string(dest) + " in the archive holds other bytes than " + path + ", and is kept as it is", dest);
}

// The shot's other media files, each at its number: the shot's, or the one
// it is held under already. notFiled, when given, is what they are told of
// a main file that was not filed.
void FolderShots::FileOthers(const Shot& shot, const ShotNumber& choice, const Decision* notFiled) {
  for (size_t i = 0; i < shot.others.size(); ++i) {
    Member& member = *shot.others[i];
    const char* path = paths_[member.file].c_str();
    Decision decision;
    if (notFiled) {
      decision = *notFiled;
    } else if (MayRead(path, drop_, &decision)) {
      const NumberedName name{shot.folder, shot.main->time, choice.numberOf[i + 1], ExtensionOf(member.file)};
      decision = FileOtherAt(shot, path, member.source, name);
    }
    MarkCutShort(member.dated, &decision);
    MarkNote(member.dated, &decision);
    if (member.ok) MarkClock(member.dated, shot.clockSpan, &decision);
    Report(shot, member.file, std::move(decision), member.dated.kind, member.ok ? member.dated.dateSource : "");
  }
}

namespace {

// The archive's copy at dest read to its end, and of its kind's form.
bool ArchiveSidecarSound(const char* dest, CompanionKind kind) {
  os::SourceFile file;
  std::string hex;
  if (!file.OpenToCompare(dest) || !SumOfSource(file, &hex)) return false;
  return (kind != CompanionKind::kXmp && kind != CompanionKind::kAae) || LooksLikeXml(file);
}

}  // namespace

// An edit sidecar whose archive name at name holds other bytes (differs,
// the decision that says so): held there as filed when its bytes are
// those that name was filed with (JudgeCardSidecar), else filed as its
// first version (SidecarVersionTail) that is free, holds its bytes or was
// filed with them. The archive's copies stay as they are.
Decision FolderShots::FileSidecarVersion(const char* path, os::SourceFile& source, const NumberedName& name,
                                         CompanionKind kind, const Decision& differs) {
  std::string cardSum;
  if (!drop_.SourceSum(path, source, &cardSum)) return differs;
  for (int version = 1; version <= kLastSidecarVersion; ++version) {
    NumberedName at = name;
    if (version > 1) at.extension = SidecarVersionTail(name.extension, version);
    char dest[kPathBufferSize];
    if (!at.ArchivePath(dest)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
    Decision decision;
    if (version > 1 && FileAtName(drop_, path, source, at, dest, &decision, true)) {
      if (decision.outcome == FilingOutcome::kCopied) {
        decision.detail = std::string("a new version beside ") + differs.archivePath + ", which is kept as it is";
      }
      return decision;
    }
    const std::string* filed = drop_.FiledSumOf(dest);
    if (JudgeCardSidecar(kind, filed, cardSum, filed && ArchiveSidecarSound(dest, kind)) ==
        SidecarStanding::kHeldAsFiled) {
      Decision held{FilingOutcome::kAlreadyHeld, FilingReason::kNone,
                    "held as it was filed; the archive's copy has been edited since", dest};
      return held;
    }
  }
  return differs;
}

// The shot's companions, beside its main file at main's number.
void FolderShots::FileCompanions(const Shot& shot, const NumberedName& main, const Decision* notFiled) {
  for (size_t i = 0; i < shot.companions.size(); ++i) {
    const size_t companion = shot.companions[i];
    const char* path = paths_[companion].c_str();
    Decision decision;
    os::SourceFile source;
    if (notFiled) {
      decision = *notFiled;
    } else if (MayRead(path, drop_, &decision) && OpenSource(path, drop_, source, &decision) &&
               MayFile(source, &decision)) {
      NumberedName name = main;
      name.extension = CompanionTail(companion);
      decision = FileOtherAt(shot, path, source, name);
      const bool firstAsking = shot.nameTakenBy[i] == shot.companions.size();
      if (firstAsking && decision.reason == FilingReason::kCompanionDiffers &&
          IsEditSidecar(plan_.files[companion].reading.kind)) {
        decision = FileSidecarVersion(path, source, name, plan_.files[companion].reading.kind, decision);
      }
      if (!firstAsking && decision.reason == FilingReason::kCompanionDiffers) {
        decision = PassedOver(FilingReason::kCompanionNameTaken, paths_[shot.companions[shot.nameTakenBy[i]]] +
                                                                     " is filed under " + decision.archivePath +
                                                                     ", the name both ask for");
      }
    }
    Report(shot, companion, std::move(decision), CompanionKindName(plan_.files[companion].reading.kind), "");
  }
}
