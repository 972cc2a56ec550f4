/*
 * Sorts one folder's names into media files and their companions, then splits each group of
 * like-named media into shots. PlanFolder needs only the names: it first marks and groups all
 * media by PairKey, then ties the remaining names to owners through TakeoutOwners and OwnerIndex,
 * which both read those marks. FormShots comes later, with times and identifiers read from the
 * files themselves, because a shared name alone does not make a shot. A plan refers to files by
 * their index in the folder's names, while FormShots returns indices into the group it was given.
 */
#include "shot_grouping.h"

#include <cstring>
#include <map>

#include "ansi_path.h"
#include "name_fold.h"

namespace {

// A text that is nothing but the ending does not count, so a caller that cuts the ending off never
// gets an empty stem.
bool EndsWith(const std::string& text, const char* end) {
  const size_t length = std::strlen(end);
  return text.size() > length && text.compare(text.size() - length, length, end) == 0;
}

// Pixel names a RAW+JPEG shot NAME.RAW-01.COVER.jpg and
// NAME.RAW-02.ORIGINAL.dng: both pair as NAME.
bool StripPixelPart(std::string* stem) {
  // Worked through: "img.raw-01.cover" has the mark at 3, the part after it is "01.cover", and the
  // stem becomes "img". A mark at 0 is refused because cutting there would leave an empty key,
  // shared by unrelated files.
  const size_t at = stem->rfind(".raw-");
  if (at == std::string::npos || at == 0) return false;
  const std::string part = stem->substr(at + 5);
  // The length test comes first so that the reads of part[0] to part[2] stay in range.
  const bool digits = part.size() > 3 && part[0] >= '0' && part[0] <= '9' && part[1] >= '0' && part[1] <= '9';
  if (!digits || part[2] != '.') return false;
  stem->erase(at);
  return true;
}

// The key a media file pairs by: its stem in folded case, less Pixel's
// parts and the "_HEVC" iCloud gives a Live Photo's movie.
std::string PairKey(const char* name, MediaRole role) {
  std::string stem = FoldedStem(name);
  if (StripPixelPart(&stem)) return stem;
  if (role == MediaRole::kMovie && EndsWith(stem, "_hevc")) stem.erase(stem.size() - 5);
  return stem;
}

// Which of a stem's media files a companion of kStem goes with first.
int StemRank(const FolderPlan::File& file) {
  // Lower goes first. Ranks must stay below 4, which OwnerIndex::Find uses to mean that nothing
  // has fitted yet.
  switch (file.role) {
    case MediaRole::kRaw: return 0;
    case MediaRole::kStill: return 1;
    case MediaRole::kMovie: return 2;
    case MediaRole::kOther: break;
  }
  return media::IsVideoKind(file.type->kind) ? 2 : 3;
}

// Build it only once every media file is marked. It keeps a reference to the plan, which
// PlanFolder goes on changing while it ties companions; that does no harm, as lookups read only
// the role and type of media files, and tying touches neither.
class OwnerIndex {
 public:
  OwnerIndex(const std::vector<std::string>& names, const FolderPlan& plan) : plan_(plan) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (plan.files[i].use != FolderPlan::Use::kMedia) continue;
      // Of two names that fold alike, emplace keeps the earlier.
      byName_.emplace(FoldedName(names[i].c_str()), i);
      byStem_[FoldedStem(names[i].c_str())].push_back(i);
    }
  }

  // The media file the reading asks for, if the folder has it.
  bool Find(const CompanionReading& reading, size_t* owner) const {
    const std::string wanted = FoldedName(reading.ownerName.c_str());
    if (reading.owner == CompanionOwner::kMediaFile) {
      auto found = byName_.find(wanted);
      if (found == byName_.end()) return false;
      *owner = found->second;
      return true;
    }
    auto stem = byStem_.find(wanted);
    if (stem == byStem_.end()) return false;
    int best = 4;
    for (size_t i : stem->second) {
      const FolderPlan::File& file = plan_.files[i];
      const bool fits = reading.owner == CompanionOwner::kStem ||
                        (reading.owner == CompanionOwner::kStill && file.role == MediaRole::kStill) ||
                        (reading.owner == CompanionOwner::kVideo && media::IsVideoKind(file.type->kind));
      // The strict comparison leaves a tie with the earlier name. For a kStem reading, a.jpg,
      // a.cr3 and a.mov rank 1, 0 and 2, so a.cr3 is the owner.
      if (fits && StemRank(file) < best) {
        best = StemRank(file);
        *owner = i;
      }
    }
    return best < 4;
  }

 private:
  const FolderPlan& plan_;
  std::map<std::string, size_t> byName_;
  std::map<std::string, std::vector<size_t>> byStem_;
};

// The owner must be a media file that already has its group, since the companion takes its group
// from there. Which member of the group owns it is kept too: MakeShot uses that to give the
// companion to the right shot when a group splits.
void TieCompanion(FolderPlan* plan, size_t i, size_t owner, const CompanionReading& reading) {
  FolderPlan::File& file = plan->files[i];
  file.use = FolderPlan::Use::kCompanion;
  file.owner = owner;
  file.group = plan->files[owner].group;
  file.reading = reading;
  plan->companions[file.group].push_back(i);
}

// Which media file files each Takeout JSON of the folder, as the folder's
// names match them: the file the JSON names, else an edited copy dated by
// it; a JSON two files lead to is filed by neither.
class TakeoutOwners {
 public:
  TakeoutOwners(const std::vector<std::string>& names, FolderPlan* plan) {
    std::vector<media::TakeoutMatch> matches = media::MatchTakeoutFolder(names);
    std::map<std::string, size_t> jsonIndex;
    for (size_t i = 0; i < names.size(); ++i) {
      if (plan->files[i].use != FolderPlan::Use::kMedia) jsonIndex.emplace(FoldedName(names[i].c_str()), i);
    }
    for (size_t i = 0; i < names.size(); ++i) {
      if (plan->files[i].use != FolderPlan::Use::kMedia) continue;
      media::TakeoutMatch& match = matches[i];
      // Looked up among the folder's non-media names, so a match whose JSON is not there claims
      // nothing.
      auto json = jsonIndex.find(FoldedName(match.json.c_str()));
      if (match.outcome != media::TakeoutMatchOutcome::kNone && json != jsonIndex.end()) {
        if (match.outcome == media::TakeoutMatchOutcome::kShared) {
          sharers_[json->second].push_back(names[i]);
        } else if (!match.throughOriginal) {
          owner_[json->second] = i;
        } else {
          editedCopy_.emplace(json->second, i);  // the first copy, where the original is missing
        }
      }
      // Stored whether or not the JSON was found, because FileGroup passes it on when the file is
      // dated. The match is moved from here, so it must not be read after this.
      plan->files[i].takeout = std::move(match);
    }
  }

  // Ties the JSON at i to its owner, marks it shared, or leaves it alone.
  void Place(size_t i, const std::vector<std::string>& names, FolderPlan* plan) const {
    // Sharing is checked before ownership, so a JSON with sharers is never tied, even if another
    // file also claims it.
    auto shared = sharers_.find(i);
    if (shared != sharers_.end()) {
      FolderPlan::File& file = plan->files[i];
      file.use = FolderPlan::Use::kSharedJson;
      file.takeout.outcome = media::TakeoutMatchOutcome::kShared;
      file.takeout.json = names[i];
      file.takeout.sharers = shared->second;
      return;
    }
    auto owner = owner_.find(i);
    if (owner == owner_.end()) {
      owner = editedCopy_.find(i);
      if (owner == editedCopy_.end()) return;
    }
    TieCompanion(plan, i, owner->second, TakeoutJsonReading(names[owner->second]));
  }

 private:
  std::map<size_t, size_t> owner_;
  std::map<size_t, size_t> editedCopy_;
  std::map<size_t, std::vector<std::string>> sharers_;
};

int64_t Distance(const MediaFacts& a, const MediaFacts& b) {
  return a.seconds > b.seconds ? a.seconds - b.seconds : b.seconds - a.seconds;
}

}  // namespace

// The role decides what a file can pair with in FormShots; a kOther file always ends up a shot of
// its own. FileGroup calls this again for a file whose contents turn out to be of another kind
// than its name says.
MediaRole RoleOf(const media::MediaType& type) {
  switch (type.kind) {
    case media::MediaKind::kCr3: return MediaRole::kRaw;
    // A TIFF is a scan or an export; every other name of the kind is a RAW.
    case media::MediaKind::kTiff: return std::strcmp(type.archiveExtension, ".tif") == 0 ? MediaRole::kOther : MediaRole::kRaw;
    case media::MediaKind::kJpeg:
    case media::MediaKind::kHeif: return MediaRole::kStill;
    // A Live Photo's movie, or the .MP4 a Takeout export gives beside a
    // motion photo.
    case media::MediaKind::kVideo:
      return std::strcmp(type.archiveExtension, ".mov") == 0 || std::strcmp(type.archiveExtension, ".mp4") == 0
                 ? MediaRole::kMovie
                 : MediaRole::kOther;
    default: return MediaRole::kOther;
  }
}

// The media names that are an iPhone's edited copies of an original in the
// folder (IMG_E1234.HEIC beside IMG_1234.HEIC): they go with its shot.
std::vector<bool> AppleEdits(const std::vector<std::string>& names) {
  std::map<std::string, bool> stems;
  for (const std::string& name : names) {
    if (media::FindMediaType(ansi_path::Extension(name.c_str()))) stems.emplace(FoldedStem(name.c_str()), true);
  }
  std::vector<bool> edits(names.size(), false);
  for (size_t i = 0; i < names.size(); ++i) {
    CompanionReading reading;
    // Without its original in the folder, an edited copy stays false here and PlanFolder treats it
    // as ordinary media with a group of its own.
    edits[i] = ReadAppleEditName(names[i].c_str(), &reading) && stems.count(FoldedName(reading.ownerName.c_str())) > 0;
  }
  return edits;
}

FolderPlan PlanFolder(const std::vector<std::string>& names) {
  FolderPlan plan;
  plan.files.resize(names.size());
  std::map<std::string, size_t> groupOf;
  const std::vector<bool> edits = AppleEdits(names);
  for (size_t i = 0; i < names.size(); ++i) {
    const media::MediaType* type = media::FindMediaType(ansi_path::Extension(names[i].c_str()));
    if (!type || edits[i]) continue;
    FolderPlan::File& file = plan.files[i];
    file.use = FolderPlan::Use::kMedia;
    file.type = type;
    file.role = RoleOf(*type);
    // The new group's number is used only if the key is new. IMG_1.CR3, IMG_1.JPG and IMG_2.JPG
    // give groups {0, 1} and {2}. The groups and companions lists grow together, so one group
    // number is valid in both.
    auto key = groupOf.emplace(PairKey(names[i].c_str(), file.role), plan.groups.size());
    if (key.second) {
      plan.groups.emplace_back();
      plan.companions.emplace_back();
    }
    file.group = key.first->second;
    plan.groups[file.group].push_back(i);
  }
  const TakeoutOwners takeout(names, &plan);
  const OwnerIndex owners(names, plan);
  for (size_t i = 0; i < names.size(); ++i) {
    if (plan.files[i].use == FolderPlan::Use::kMedia) continue;
    const char* name = names[i].c_str();
    if (FoldedName(ansi_path::Extension(name)) == ".json") {
      takeout.Place(i, names, &plan);
      continue;
    }
    std::vector<CompanionReading> readings = ReadCompanionName(name);
    CompanionReading edit;
    // The edit reading replaces whatever else the name could mean, so an edited copy is tied to
    // its original or to nothing.
    if (edits[i] && ReadAppleEditName(name, &edit)) readings.assign(1, edit);
    if (readings.empty()) continue;
    size_t owner = 0;
    std::string lookedFor;
    // Readings are tried in the order given and the first with an owner in the folder wins; the
    // failed ones build up the text an orphan is reported with.
    for (const CompanionReading& reading : readings) {
      if (owners.Find(reading, &owner)) {
        TieCompanion(&plan, i, owner, reading);
        break;
      }
      lookedFor += (lookedFor.empty() ? "" : ", ") + DescribeOwner(reading);
    }
    if (plan.files[i].use != FolderPlan::Use::kCompanion && edits[i]) continue;  // an edit of no original of its role files alone
    if (plan.files[i].use != FolderPlan::Use::kCompanion) {
      plan.files[i].use = FolderPlan::Use::kOrphan;
      plan.files[i].reading = readings.front();
      plan.files[i].lookedFor = lookedFor;
    }
  }
  return plan;
}

// Times are compared only when both files are dated: FileGroup gives an undated file 0 seconds,
// which must not pass for a real time.
bool IsLivePhotoPair(const MediaFacts& still, const MediaFacts& movie) {
  return PairsAsLivePhoto(still.contentId, movie.contentId,
                          still.dated && movie.dated && WithinLivePhotoSpan(still.seconds, movie.seconds));
}

// The first index of each shot is its main file, as MakeShot takes it. The order of the passes
// ensures this: RAWs open shots, stills join them or open their own, and movies only join. Every
// file lands in exactly one shot.
std::vector<std::vector<size_t>> FormShots(const std::vector<MediaFacts>& group) {
  std::vector<std::vector<size_t>> shots;
  std::vector<bool> placed(group.size(), false);
  auto hasRole = [&](const std::vector<size_t>& shot, MediaRole role) {
    for (size_t member : shot) {
      if (group[member].role == role) return true;
    }
    return false;
  };
  for (size_t i = 0; i < group.size(); ++i) {
    if (group[i].role != MediaRole::kRaw || !group[i].dated) continue;
    shots.push_back({i});
    placed[i] = true;
  }
  for (size_t i = 0; i < group.size(); ++i) {
    if (group[i].role != MediaRole::kStill || !group[i].dated) continue;
    for (std::vector<size_t>& shot : shots) {
      // Only the same second joins a still to a RAW: with a RAW at 100, a still at 100 joins it
      // and one at 101 opens its own shot. The role test is needed because shots opened by earlier
      // stills are in the list too, and two stills never share a shot without a RAW.
      if (group[shot[0]].role == MediaRole::kRaw && group[shot[0]].seconds == group[i].seconds) {
        shot.push_back(i);
        placed[i] = true;
        break;
      }
    }
    if (!placed[i]) {
      shots.push_back({i});
      placed[i] = true;
    }
  }
  for (size_t i = 0; i < group.size(); ++i) {
    // Unlike the passes above, this one lets undated files through, since a movie may still pair
    // by its identifier.
    if (group[i].role != MediaRole::kMovie) continue;
    std::vector<size_t>* nearest = nullptr;
    int64_t nearestDistance = 0;
    for (std::vector<size_t>& shot : shots) {
      if (hasRole(shot, MediaRole::kMovie)) continue;
      for (size_t member : shot) {
        if (group[member].role != MediaRole::kStill || !IsLivePhotoPair(group[member], group[i])) continue;
        // An undated movie is at distance 0 from every still it pairs with, so it stays with the
        // first. A dated one takes the closest: at 105, with pairing stills at 100 and 104, it
        // goes to the one at 104.
        const int64_t distance = group[i].dated ? Distance(group[member], group[i]) : 0;
        if (!nearest || distance < nearestDistance) {
          nearest = &shot;
          nearestDistance = distance;
        }
      }
    }
    if (nearest) {
      // The pointer into shots is still good, as this pass adds no shots while it is held.
      nearest->push_back(i);
      placed[i] = true;
    }
  }
  for (size_t i = 0; i < group.size(); ++i) {
    // What is left stands alone: undated RAWs and stills, movies without a partner, and kOther
    // files.
    if (!placed[i]) shots.push_back({i});
  }
  // In the order of each shot's first file: the order the names came in.
  std::vector<std::vector<size_t>> ordered;
  for (size_t i = 0; i < group.size(); ++i) {
    for (std::vector<size_t>& shot : shots) {
      size_t first = shot[0];
      for (size_t member : shot) first = member < first ? member : first;
      // The main file need not be the first by name: a shot {2, 0} comes out at i = 0 and still
      // keeps 2 in front.
      if (first == i) ordered.push_back(shot);
    }
  }
  return ordered;
}
