// What a card's edit sidecar is to the archive when its bytes differ from
// the file under its archive name. Tools write their edits (a rating, a
// crop) into the archive's sidecars, so the two differ as a matter of
// course; nothing on the card may be lost for it, and nothing the archive
// holds is ever replaced.
#pragma once

#include <string>

#include "companion_kind.h"

// The highest version a sidecar is filed under (SidecarVersionTail).
constexpr int kLastSidecarVersion = 99;

enum class SidecarStanding {
  kHeldAsFiled,  // the card's bytes are what was filed; the archive's copy is an edit made since
  kNewVersion,   // the card's bytes are neither: filed as a version of their own beside it
  kDiffers,      // no sidecar edits are expected of: the archive's copy stays, the card's fails
};

// The one rule, for the filing and the wipe check alike (which files it
// with the archive's copy read). kind: the companion's; filedSum: the sum
// its archive name was filed with, or nullptr where the folder keeps
// none; cardSum: the card's sidecar's; archiveSound: the archive's copy
// was just read to its end, and is of its kind's form (XML for XMP and
// AAE), as the archive check would find it.
//
// Held as filed says no more than was checked: the filed sum was taken
// from the bytes as they were written under that name, so the card's
// bytes went into the archive; the archive's copy stands, whole and of
// its kind, so what is there is a later state of that very file, which a
// tool's edit makes of a sidecar. What was not checked is that an edit,
// not damage, made it so: no sum can tell, and --verify names the file
// "edited since filed" either way; the report says the archive's copy
// differs from the card's, so a user who made no edit knows to look.
SidecarStanding JudgeCardSidecar(CompanionKind kind, const std::string* filedSum, const std::string& cardSum,
                                 bool archiveSound);
