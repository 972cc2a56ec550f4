// The archive's undated area: where --keep-undated keeps what the filing
// cannot date (a photo or video without a usable date, a file of no kind
// it files), beside the date folders, as
// ROOT/undated/<the path it had below the PATH walked>. A name is never
// replaced: on a clash the file takes NAME#1.EXT, NAME#2.EXT, ... (the
// first free, or the first holding its bytes), and the manifest's name
// always takes a number. Each copy goes the dated copies' way (DropSession::
// Copy, the batch's flush and naming, its sum in its folder's manifest).
#pragma once

#include <string>

#include "decision.h"

class DropSession;

// The undated area's folder below the archive root.
constexpr char kUndatedFolder[] = "undated";

// The name a file named name takes at number in the undated area: name
// itself for 0, else "#N" before its extension ("IMG_1#2.JPG", "notes#1").
std::string UndatedName(const std::string& name, int number);

// True when the file at sourcePath, with this decision, is one the undated
// area takes: passed over for want of a date, or of a kind the filing
// does not file (a companion without its file among them, or of a file
// companionOf just kept there), and none of the files devices and systems
// write for themselves.
bool TakenIntoUndated(const Decision& decision, const char* sourcePath, const char* companionOf,
                      const DropSession& drop);

// The file at sourcePath, passed over as passedOver, kept in the undated
// area: copied there, or found held there (the drop's rules say which may
// be done: a look-up alone leaves a file not held as passedOver had it).
// A file too small to be told from a name reservation stays passed over.
Decision KeepUndated(DropSession& drop, const char* sourcePath, const Decision& passedOver);
