// Name reservations, as every side reads and judges them (os.h).
#include <ctime>
#include <string>

#include "copy_owner.h"
#include "os.h"

namespace os {
namespace {

// How long a reservation is watched for its copy to take it: a live copy
// renames itself over it right after making it.
constexpr int kReservationWaitPauses = 1000;  // of about 5 ms each
// How long a view is taken for one a mount keeps from before another
// machine changed the name: a name just found taken that looks free, or a
// file too small to be a photo that is no reservation (a reservation's
// size, with the photo renamed over it). FUSE keeps what it looked up for
// about a second.
constexpr int kStaleViewPauses = 600;

constexpr char kTextStart[] = ".zorvane-";

bool HoldsOnlyZeros(const std::string& text) { return text.find_first_not_of('\0') == std::string::npos; }

bool IsReservationText(const std::string& text) {
  const size_t start = sizeof kTextStart - 1;
  const size_t compared = text.size() < start ? text.size() : start;
  return HoldsOnlyZeros(text) || text.compare(0, compared, kTextStart, compared) == 0;
}

// True when the reservation's copy is certainly gone.
bool IsStale(const char* path, const Reservation& reservation, uint64_t now) {
  if (reservation.ownerKnown) return CopyOwnerIsGone(reservation.owner, now);
  uint64_t modified;
  return ModifiedAt(path, &modified) && MadeLongAgo(modified, now);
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
      const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
      // A live copy writes its name into its reservation right after making
      // it: one watched this long without a maker in it was left by a kill.
      const bool makerDied = watchedOut && !reservation.ownerKnown;
      if ((makerDied || IsStale(path, reservation, now)) && ReclaimReservation(path, reservation.text)) {
        return NameState::kFree;
      }
      if (stopped) return NameState::kReserved;
    } else if (!taken || viewSettled || !GetFileSize(path, &size) || size >= kReservationSizeLimit) {
      return NameState::kFile;
    }
    PauseBriefly();
  }
}

}  // namespace os
