// The number a file takes within its second: the NN of
// YYYYMMDD-HHMMSS-NN. A photo of no shot is a shot of one, so one rule
// chooses every number: the lowest of the second at which every name the
// shot takes is free or holds the same bytes already. The same rule, asked
// again when a copy is named, may lower the number of a copy that keeps
// none of its own.
#pragma once

#include <string>
#include <vector>

#include "archive_name.h"
#include "archive_path.h"
#include "decision.h"
#include "os.h"

class DropSession;

// An archive name by its parts: the day folder it goes into, the second,
// the number in it and the extension (a companion's whole tail).
struct NumberedName {
  std::string folder;  // the day folder, without a separator at its end
  CaptureTime time{};
  int number = 0;
  std::string extension;

  // The whole archive path, or "" when the name can't be formatted.
  std::string Path() const;
  // The whole archive path: false when it does not fit.
  bool ArchivePath(char (&dest)[kPathBufferSize]) const;
  // The same name at another number of its second.
  NumberedName At(int other) const;
};

// The archive's path for number within the second of t: false when it does
// not fit.
bool MakeArchiveName(const CaptureTime& t, int number, const char* extension, char (&dest)[kPathBufferSize]);

// One name a shot takes at each number: its extension, and the file whose
// bytes it may hold already.
struct ShotName {
  std::string extension;
  const char* path;
  os::SourceFile* source;  // the file as it was opened, or nullptr: opened here when needed
  bool media;              // a media file, which may be held under another number already
};

struct ShotNumber {
  enum class Found {
    kNumber,       // number holds the shot
    kPathTooLong,  // the main file's name does not fit
    kNoneFree,     // every number of the second holds other files
  };
  Found found = Found::kNoneFree;
  int number = 0;
  // The main file's name at number holds its bytes already, waiting for
  // mainHeldBy where that is a copy of this drop; else it was found free
  // just now at mainFreeAt, where the shot stays unless it moved.
  bool mainHeld = false;
  CopyTicket mainHeldBy = 0;
  int mainFreeAt = -1;
  // Each name's number: the shot's, or for a media file held under another
  // number of the second already, that one.
  std::vector<int> numberOf;
};

// The number of the second of t for the shot whose names are names, the
// main file's first: the lowest at which the main file's name is free and
// every other name free or holding the same bytes, or the first at which
// the main file's name holds its bytes (the shot stays where its main file
// is). A media file held already under another number is never copied
// again: the shot moves there when the main file's name is free there and
// the rest fit, else that file stays held where it is. With the drop's
// heldUnderAnyNumber, "held" is anywhere in the second, above a free
// number too (DropSession::NumberHolding); without it (the window's
// rules), at or below the first free number.
ShotNumber ChooseShotNumber(DropSession& drop, const CaptureTime& t, const std::vector<ShotName>& names);

// The numbers a drop's copies were given in the last second of a day
// folder it named into: each holds a photo of this drop, and no other of
// its photos, so a later copy of that second need not look at them again.
// A burst is named in one run; a name of any other second is looked at on
// disk. One second only, so that the drop keeps no name per photo.
class NamedNumbers {
 public:
  bool Has(const NumberedName& name) const;
  void Note(const NumberedName& name);

 private:
  std::string folder_;
  CaptureTime time_{};
  std::vector<int> numbers_;
};

// What a number below a copy's own holds when the copy is named.
struct LowerNumber {
  enum class Holds { kNothingBelow, kFree, kSameBytes };
  Holds holds = Holds::kNothingBelow;
  NumberedName name;
};

// The first number of the copy's second from `from` up to below its own
// at which its name is free now, or holds the bytes of the file at
// sourcePath: since its number was chosen, another run may have put this
// very photo under a lower number, or freed one. Numbers for which
// skip(name's path) is true (those this drop named or gave its copies) are
// not looked at.
template <typename Skip>
LowerNumber FindLowerNumber(const NumberedName& own, int from, const char* sourcePath, os::StopQuery stop, Skip skip);

// One look at a lower name, for FindLowerNumber.
LowerNumber::Holds LookAtLowerName(const std::string& path, const char* sourcePath, os::StopQuery stop);

template <typename Skip>
LowerNumber FindLowerNumber(const NumberedName& own, int from, const char* sourcePath, os::StopQuery stop, Skip skip) {
  for (int earlier = from; earlier < own.number; ++earlier) {
    LowerNumber lower{LowerNumber::Holds::kNothingBelow, own.At(earlier)};
    const std::string path = lower.name.Path();
    if (path.empty() || skip(lower.name, path)) continue;
    lower.holds = LookAtLowerName(path, sourcePath, stop);
    if (lower.holds != LowerNumber::Holds::kNothingBelow) return lower;
  }
  return LowerNumber{};
}
