#include "shot_number.h"

#include <algorithm>

#include "drop_session.h"
#include "file_compare.h"
#include "media_kind.h"

std::string NumberedName::Path() const {
  char name[64];
  if (!FormatArchiveName(time, number, extension.c_str(), os::kSeparator, false, name, sizeof name)) return "";
  return folder + os::kSeparator + name;
}

bool NumberedName::ArchivePath(char (&dest)[kPathBufferSize]) const {
  return MakeArchiveName(time, number, extension.c_str(), dest);
}

NumberedName NumberedName::At(int other) const {
  NumberedName name = *this;
  name.number = other;
  return name;
}

bool MakeArchiveName(const CaptureTime& t, int number, const char* extension, char (&dest)[kPathBufferSize]) {
  char name[kPathBufferSize];
  return FormatArchiveName(t, number, extension, os::kSeparator, true, name, sizeof name) && MakeArchivePath(name, dest);
}

namespace {

// True when dest is free, or holds the bytes of name's file. A file that
// can't be opened keeps no number from the shot: its own filing tells why.
bool FreeOrSame(DropSession& drop, const char* dest, const ShotName& name) {
  if (drop.IsFree(dest)) return true;
  os::SourceFile own;
  os::SourceFile* source = name.source;
  if (!source) {
    if (!own.Open(name.path, drop.Stop())) return true;
    source = &own;
  }
  return drop.HolderOf(dest, *source, nullptr, name.path) == NameHolder::kThisPhoto;
}

// True when at number every name but the main file's is free or held
// already; a name that does not fit asks for nothing.
bool OthersFitAt(DropSession& drop, const CaptureTime& t, const std::vector<ShotName>& names, int number) {
  char dest[kPathBufferSize];
  for (size_t i = 1; i < names.size(); ++i) {
    if (MakeArchiveName(t, number, names[i].extension.c_str(), dest) && !FreeOrSame(drop, dest, names[i])) return false;
  }
  return true;
}

// NumberHolding for the second of t, but number, from `from` up.
int HeldInSecond(DropSession& drop, const CaptureTime& t, const char* extension, int number, const ShotName& name,
                 int from = 0) {
  char dest[kPathBufferSize];
  if (!MakeArchiveName(t, number, extension, dest)) return -1;
  const std::string path(dest);
  const NumberedName like{path.substr(0, path.find_last_of(os::kSeparator)), t, number, extension};
  return drop.NumberHolding(like, name.path, *name.source, number, from);
}

// The number other than number under which the second's name of extension
// holds the file open in source, or -1. Without heldUnderAnyNumber (the
// window's rules), names are looked at upwards, up to the first free one
// above number: a file takes the lowest number its shot's names fit, so it
// is seldom held above a free name of its kind.
int HeldUnderAnotherNumber(DropSession& drop, const CaptureTime& t, const char* extension, int number,
                           const ShotName& name) {
  char dest[kPathBufferSize];
  if (drop.HeldUnderAnyNumber()) return HeldInSecond(drop, t, extension, number, name);
  for (int at = 0; at <= kLastPhotoNumber; ++at) {
    if (at == number) continue;
    if (!MakeArchiveName(t, at, extension, dest)) return -1;
    if (drop.IsFree(dest)) {
      if (at > number) return -1;
      continue;
    }
    if (drop.HolderOf(dest, *name.source, nullptr, name.path) == NameHolder::kThisPhoto) return at;
  }
  return -1;
}

// The lowest number at which the main file's name is free and the rest
// fit, or the first at which the main file's name holds its bytes.
ShotNumber FirstFit(DropSession& drop, const CaptureTime& t, const std::vector<ShotName>& names) {
  ShotNumber choice;
  int number = 0;
  for (; number <= kLastPhotoNumber; ++number) {
    char dest[kPathBufferSize];
    if (!MakeArchiveName(t, number, names[0].extension.c_str(), dest)) {
      choice.found = ShotNumber::Found::kPathTooLong;
      return choice;
    }
    const NameHolder holder = drop.HolderOf(dest, *names[0].source, &choice.mainHeldBy, names[0].path);
    if (holder == NameHolder::kThisPhoto) choice.mainHeld = true;
    if (holder != NameHolder::kNobody) {
      if (choice.mainHeld) break;
      continue;
    }
    if (OthersFitAt(drop, t, names, number)) {
      choice.mainFreeAt = number;
      break;
    }
  }
  if (number > kLastPhotoNumber) return choice;  // kNoneFree
  choice.found = ShotNumber::Found::kNumber;
  choice.number = number;
  choice.numberOf.assign(names.size(), number);
  return choice;
}

// Where a media file of the shot is held under another number already: the
// whole shot moves up to it when it can, else that file stays held there.
void MoveToHeldNumbers(DropSession& drop, const CaptureTime& t, const std::vector<ShotName>& names,
                       ShotNumber* choice) {
  const int number = choice->number;
  for (size_t i = 1; i < names.size(); ++i) {
    const ShotName& name = names[i];
    char dest[kPathBufferSize];
    if (!name.media || !name.source->IsOpen() || !MakeArchiveName(t, number, name.extension.c_str(), dest) ||
        !drop.IsFree(dest)) {
      continue;
    }
    const int held = HeldUnderAnotherNumber(drop, t, name.extension.c_str(), number, name);
    if (held < 0) continue;
    if (held > number && MakeArchiveName(t, held, names[0].extension.c_str(), dest) && drop.IsFree(dest) &&
        OthersFitAt(drop, t, names, held)) {
      choice->numberOf.assign(names.size(), held);
      break;
    }
    choice->numberOf[i] = held;
  }
  choice->number = choice->numberOf[0];
}

}  // namespace

ShotNumber ChooseShotNumber(DropSession& drop, const CaptureTime& t, const std::vector<ShotName>& names) {
  ShotNumber choice = FirstFit(drop, t, names);
  // The main file found free may be held under a number above a free one
  // (another machine's run filing the same second in another order): the
  // shot stays where its main file is. Every number below the one found
  // holds another file, as FirstFit saw.
  if (choice.found == ShotNumber::Found::kNumber && !choice.mainHeld && drop.HeldUnderAnyNumber()) {
    const int held = HeldInSecond(drop, t, names[0].extension.c_str(), choice.number, names[0], choice.number + 1);
    if (held >= 0) {
      choice.mainHeld = true;
      choice.mainFreeAt = -1;
      choice.number = held;
      choice.numberOf.assign(names.size(), held);
      return choice;
    }
  }
  if (choice.found == ShotNumber::Found::kNumber && !choice.mainHeld) MoveToHeldNumbers(drop, t, names, &choice);
  return choice;
}

bool NamedNumbers::Has(const NumberedName& name) const {
  return time_ == name.time && folder_ == name.folder &&
         std::find(numbers_.begin(), numbers_.end(), name.number) != numbers_.end();
}

void NamedNumbers::Note(const NumberedName& name) {
  // A companion's name is noted with its shot's media file, if ever: only
  // the media names of a second are looked up here.
  if (!media::IsArchiveExtension(name.extension.c_str())) return;
  if (!(time_ == name.time) || folder_ != name.folder) {
    folder_ = name.folder;
    time_ = name.time;
    numbers_.clear();
  }
  numbers_.push_back(name.number);
}

LowerNumber::Holds LookAtLowerName(const std::string& path, const char* sourcePath, os::StopQuery stop) {
  const os::NameState state = os::LookAtArchiveName(path.c_str(), stop);
  if (state == os::NameState::kFile && CompareFiles(sourcePath, path.c_str()) == 0) return LowerNumber::Holds::kSameBytes;
  return state == os::NameState::kFree ? LowerNumber::Holds::kFree : LowerNumber::Holds::kNothingBelow;
}
