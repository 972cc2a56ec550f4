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

// The clock leftovers are judged by, in seconds since 1970 (a test may set
// it ahead, as another machine's clock may be).
uint64_t ClockNow();

// A copy about to be named by reservation first renames its temporary to a
// claim: its own temporary name with the archive name it is about to
// reserve, ".zorvane-<host>-<process>-<made>-<n>+<target>.tmp". The claim
// exists from before the reservation does, so the reservation's maker is
// known from the moment the name exists; and the maker's last step, the
// rename of its claim over its reservation, fails once anyone else has
// taken the claim away, so that taking the claim is what ends a copy's
// hold on its reservation.
std::string CopyClaimName(const std::string& tempName, const std::string& target);
// The archive name a claim is for; false for a name that is no claim.
bool ReadClaimTarget(const std::string& name, std::string* target);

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

// Takes the leftover name in folder away from its maker: renamed to a name
// of this process's own, which fails when someone else took it first (or
// its maker renamed it), then removed. True when this call took it.
bool TakeLeftover(const char* folder, const char* name);

// Removes the reservation at path, judged from what it held (text), only
// on proof at that moment that it is that reservation still: under a
// claim on its removal (an exclusive create beside it), it is moved to a
// name of this process's own and read there; anything else found is put
// back. olderThan, when not 0: removed only when last written that many
// seconds or more before the claim on its removal was made, both by the
// storage's clock. False when it was not removed.
bool RemoveReservation(const char* path, const std::string& text, uint64_t olderThan);

// Removes the reservation at path, read as reservation, when its maker is
// certainly gone (its claim taken first, so that it can never rename a
// photo over it); noted for TakeRemovedReservations. False when left.
bool ReclaimIfMakerGone(const char* path, const Reservation& reservation);

}  // namespace os
