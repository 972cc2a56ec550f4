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
  SourceFile file;
  if (!file.Open(path) || file.Size() >= kReservationSizeLimit) return false;
  char text[kReservationSizeLimit];
  const size_t size = static_cast<size_t>(file.Size());
  if (file.ReadAt(0, text, size) != size) return false;
  reservation->text.assign(text, size);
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

NameState LookAtArchiveName(const char* path, StopQuery stop) {
  for (int pause = 0;; ++pause) {
    if (!PathExists(path)) return NameState::kFree;
    Reservation reservation;
    if (!ReadReservation(path, &reservation)) return NameState::kFile;
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    if (IsStale(path, reservation, now)) {
      if (ReclaimReservation(path, reservation.text)) return NameState::kFree;
    }
    if (pause == kReservationWaitPauses || (stop && stop())) return NameState::kReserved;
    PauseBriefly();
  }
}

}  // namespace os
