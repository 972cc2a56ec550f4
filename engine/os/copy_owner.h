// Who made a temporary copy or a name reservation, and whether that maker
// is certainly gone: what both sides judge leftovers by. A lock is not
// trusted for this, since a network share or FUSE mount keeps locks on
// one machine (one mount) only; the maker's host, process and time of
// making are written into the temporary's name (and a reservation's text).
#pragma once

#include <cstdint>
#include <string>

#include "os.h"

namespace os {

// A leftover older than this is taken for stale whoever made it, even on
// another machine whose processes can't be asked: no copy takes a day.
constexpr uint64_t kStaleCopyAgeSeconds = 24 * 60 * 60;

// True when owner's copy is certainly not in progress, as of now (seconds
// since 1970): made on this host by a process that is gone, or made longer
// ago than kStaleCopyAgeSeconds.
bool CopyOwnerIsGone(const CopyOwner& owner, uint64_t now);

// True when what was made at made (seconds since 1970, by the clock of
// whoever made it), owner unknown, is older than kStaleCopyAgeSeconds.
bool MadeLongAgo(uint64_t made, uint64_t now);

// The side's own answers: this machine's name as the system gives it,
// this process's id, whether process on this machine has ended, and a
// pause of a few milliseconds between two looks at a name.
std::string SystemHostName();
unsigned long ThisProcessId();
bool ProcessIsGone(unsigned long process);
void PauseBriefly();

}  // namespace os

namespace os {

// What a name reservation says of itself.
struct Reservation {
  std::string text;     // what it holds
  bool ownerKnown = false;
  CopyOwner owner;      // when ownerKnown: the copy that reserved it
};

// Reads the file at path as a name reservation: false when it is none (or
// can't be read).
bool ReadReservation(const char* path, Reservation* reservation);

// When the file at path was last written, in seconds since 1970.
bool ModifiedAt(const char* path, uint64_t* seconds);

// Removes the reservation at path, judged stale from what it held (text),
// only if it still holds that: claimed first by an exclusive create, so
// that two runs never remove one reservation and then another's new one.
// False when it was not removed.
bool ReclaimReservation(const char* path, const std::string& text);

}  // namespace os
