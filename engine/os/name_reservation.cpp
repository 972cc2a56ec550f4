// Name reservations, as every side reads and judges them (os.h).
#include <mutex>
#include <string>
#include <vector>

#include "copy_owner.h"
#include "os.h"

namespace os {
namespace {

// How long a reservation is watched for its copy to take it: a live copy
// renames its claim over it right after making it.
constexpr int kReservationWaitPauses = 1000;  // of about 5 ms each
// How long a view is taken for one a mount keeps from before another
// machine changed the name: a name just found taken that looks free, or a
// file too small to be a photo that is no reservation (a reservation's
// size, with the photo renamed over it). FUSE keeps what it looked up for
// about a second.
constexpr int kStaleViewPauses = 600;

constexpr char kTextStart[] = ".zorvane-";

std::mutex removedLock;
std::vector<std::string> removedReservations;

bool HoldsOnlyZeros(const std::string& text) { return text.find_first_not_of('\0') == std::string::npos; }

bool IsReservationText(const std::string& text) {
  const size_t start = sizeof kTextStart - 1;
  const size_t compared = text.size() < start ? text.size() : start;
  return HoldsOnlyZeros(text) || text.compare(0, compared, kTextStart, compared) == 0;
}

void SplitPath(const char* path, std::string* folder, std::string* name) {
  const std::string whole = path;
  size_t at = whole.find_last_of(kSeparator);
#ifdef _WIN32
  const size_t slash = whole.find_last_of('/');
  if (slash != std::string::npos && (at == std::string::npos || slash > at)) at = slash;
#endif
  *folder = at == std::string::npos ? std::string(".") : whole.substr(0, at);
  *name = at == std::string::npos ? whole : whole.substr(at + 1);
}

// What a reservation's maker is, as far as can be known now.
enum class Maker {
  kLive,       // in progress, or not known to be gone
  kGone,       // certainly gone: its claim was taken, or never comes back
  kGoneIfOld,  // not known: gone only when the reservation is a day old
};

// A reservation that names its claim: the claim tells the maker, and once
// the claim is gone the reservation never takes a photo.
Maker JudgeByClaim(const std::string& folder, const std::string& claim) {
  const std::string claimPath = folder + kSeparator + claim;
  if (!PathExists(claimPath.c_str())) return Maker::kGone;
  CopyOwner owner;
  if (!ReadCopyTempName(claim.c_str(), &owner) || !CopyOwnerIsGone(owner, ClockNow())) return Maker::kLive;
  return TakeLeftover(folder.c_str(), claim.c_str()) ? Maker::kGone : Maker::kLive;
}

// A reservation whose maker's name is not in it yet (made, its text not yet
// written, or cut short): the claims for its name tell. Any live one keeps
// it; gone ones are taken, and where they were all this machine's, whose
// runs make their reservations one at a time under the folder's lock,
// the reservation was theirs. Otherwise its maker is not known.
Maker JudgeByClaimsListed(const std::string& folder, const std::string& name) {
  std::vector<std::string> gone;
  const std::string here = ThisCopyOwner().host;
  bool allHere = true;
  for (const std::string& listed : FolderNames(folder)) {
    std::string target;
    CopyOwner owner;
    if (!ReadClaimTarget(listed, &target) || target != name || !ReadCopyTempName(listed.c_str(), &owner)) continue;
    if (!CopyOwnerIsGone(owner, ClockNow())) return Maker::kLive;
    gone.push_back(listed);
    allHere = allHere && owner.host == here;
  }
  bool took = false;
  for (const std::string& claim : gone) took = TakeLeftover(folder.c_str(), claim.c_str()) || took;
  return took && allHere ? Maker::kGone : Maker::kGoneIfOld;
}

Maker JudgeMaker(const char* path, const Reservation& reservation) {
  std::string folder, name, target;
  SplitPath(path, &folder, &name);
  std::string text = reservation.text;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (ReadClaimTarget(text, &target)) return target == name ? JudgeByClaim(folder, text) : Maker::kGoneIfOld;
  // The form that named the temporary itself, with no claim beside it.
  if (reservation.ownerKnown) return CopyOwnerIsGone(reservation.owner, ClockNow()) ? Maker::kGone : Maker::kLive;
  return JudgeByClaimsListed(folder, name);
}

}  // namespace

bool ReadReservation(const char* path, Reservation* reservation) {
  // A photo's size alone tells it is none, without opening it.
  uint64_t size = 0;
  if (!GetFileSize(path, &size) || size >= kReservationSizeLimit) return false;
  SourceFile file;
  if (!file.Open(path) || file.Size() >= kReservationSizeLimit) return false;
  char text[kReservationSizeLimit];
  const size_t length = static_cast<size_t>(file.Size());
  if (file.ReadAt(0, text, length) != length) return false;
  reservation->text.assign(text, length);
  if (!IsReservationText(reservation->text)) return false;
  std::string name = reservation->text;
  if (!name.empty() && name.back() == '\n') name.pop_back();
  reservation->ownerKnown = ReadCopyTempName(name.c_str(), &reservation->owner);
  return true;
}

bool IsNameReservation(const char* path) {
  Reservation reservation;
  return ReadReservation(path, &reservation);
}

bool LooksLikeReservation(const char* text, size_t size) {
  return size < kReservationSizeLimit && IsReservationText(std::string(text, size));
}

bool ReclaimIfMakerGone(const char* path, const Reservation& reservation) {
  const Maker maker = JudgeMaker(path, reservation);
  if (maker == Maker::kLive) return false;
  const uint64_t olderThan = maker == Maker::kGoneIfOld ? kStaleCopyAgeSeconds : 0;
  if (!RemoveReservation(path, reservation.text, olderThan)) return false;
  std::lock_guard<std::mutex> hold(removedLock);
  removedReservations.push_back(path);
  return true;
}

std::vector<std::string> TakeRemovedReservations() {
  std::lock_guard<std::mutex> hold(removedLock);
  std::vector<std::string> removed;
  removed.swap(removedReservations);
  return removed;
}

NameState LookAtArchiveName(const char* path, StopQuery stop, bool taken) {
  for (int pause = 0;; ++pause) {
    const bool watchedOut = pause == kReservationWaitPauses;
    const bool stopped = watchedOut || (stop && stop());
    const bool viewSettled = stopped || pause >= kStaleViewPauses;
    Reservation reservation;
    uint64_t size = 0;
    if (!PathExists(path)) {
      if (!taken || viewSettled) return NameState::kFree;
    } else if (ReadReservation(path, &reservation)) {
      // Judged at the first look and at the end of the wait: in between a
      // live copy's reservation is watched for its photo.
      if ((pause == 0 || stopped) && ReclaimIfMakerGone(path, reservation)) return NameState::kFree;
      if (stopped) return NameState::kReserved;
    } else if (!taken || viewSettled || !GetFileSize(path, &size) || size >= kReservationSizeLimit) {
      return NameState::kFile;
    }
    PauseBriefly();
  }
}

}  // namespace os
