// What a check of the archive makes of one file and its recorded sum.
// The sum says what was written when the file was filed, so it tells a
// change since then (damage) from what the file was like from the start
// (a photo cut short at its source, filed as it was).
#pragma once

// What reading the file and comparing it with its sum found.
enum class SumMatch {
  kMatches,     // every byte read, and its sum is the one recorded
  kDiffers,     // every byte read, and its sum is another
  kNoSum,       // the file is there, with no sum recorded
  kNoFile,      // a sum is recorded for a name with no file
  kUnreadable,  // the file could not be read to its end
};

// What the check of the file's structure for its kind found.
enum class StructureCheck {
  kSound,
  kFault,  // cut short, or a box, chunk or marker out of place
};

enum class SumVerdict {
  kSound,             // its sum matches, its structure is sound
  kDamaged,           // changed since it was filed
  kMissing,           // its sum stands, the file is gone
  kUnreadable,        // could not be read, so could not be checked
  kUnsealed,          // no sum: nothing tells damage from what was filed
  kFaultUnsealed,     // no sum, and its structure is at fault
  kFaultAsFiled,      // its structure is at fault, but so it was filed
  kEditedSinceFiled,  // a sidecar changed since it was filed: they are there to be edited
};

struct SumFinding {
  SumVerdict verdict;
  bool problem;  // counted as a problem (the check fails); else a note
};

// sidecar: the file is a companion that tools write edits into (XMP and
// the like), whose change is expected.
SumFinding JudgeFiledFile(SumMatch match, StructureCheck structure, bool sidecar);
