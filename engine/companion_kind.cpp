/*
 * Reads from a companion file's name which photo or video it may belong to, builds the tail it
 * carries behind its owner's archive name, and reads such archive names back. ReadCompanionName
 * turns the rule table into a list of readings without looking at the disk, so the caller must
 * find out which owner exists. CompanionArchiveTail and SidecarVersionTail write the tail, and
 * ParseCompanionArchiveName takes it apart by the same table. A change to the rules or to the tail
 * must therefore suit the parser too, or archived names are no longer recognised.
 */
#include "companion_kind.h"

#include <cstdlib>
#include <cstring>

#include "ansi_path.h"
#include "archive_name.h"
#include "media_kind.h"
#include "name_fold.h"

namespace {

// How the part of a companion's name before its suffix names its owner.
enum class NameForm {
  kPlain,          // the owner's name (or stem) itself
  kVersion,        // darktable's X_NN.EXT: version NN of X.EXT
  kAppleOriginal,  // IMG_O1234: the edits of IMG_1234's original
  kAppleEdit,      // IMG_E1234: IMG_1234's edited copy, or its edits
  kGoProProxy,     // GL010123: the proxy of GX010123 or GH010123
};

struct CompanionRule {
  CompanionKind kind;
  const char* suffix;  // lower case, matched in any case
  CompanionOwner owner;
  NameForm form;
};

// In the order they are tried: a name is its first reading whose owner is
// in the folder.
constexpr CompanionRule kRules[] = {
    {CompanionKind::kXmp, ".xmp", CompanionOwner::kMediaFile, NameForm::kPlain},
    {CompanionKind::kXmp, ".xmp", CompanionOwner::kMediaFile, NameForm::kVersion},
    {CompanionKind::kXmp, ".xmp", CompanionOwner::kStem, NameForm::kPlain},
    {CompanionKind::kAae, ".aae", CompanionOwner::kStill, NameForm::kPlain},
    {CompanionKind::kAae, ".aae", CompanionOwner::kStill, NameForm::kAppleOriginal},
    {CompanionKind::kAae, ".aae", CompanionOwner::kStill, NameForm::kAppleEdit},
    {CompanionKind::kWav, ".wav", CompanionOwner::kStill, NameForm::kPlain},
    {CompanionKind::kThm, ".thm", CompanionOwner::kVideo, NameForm::kPlain},
    {CompanionKind::kLrv, ".lrv", CompanionOwner::kVideo, NameForm::kPlain},
    {CompanionKind::kLrv, ".lrv", CompanionOwner::kVideo, NameForm::kGoProProxy},
    {CompanionKind::kLrv, ".lrf", CompanionOwner::kVideo, NameForm::kPlain},
    {CompanionKind::kSrt, ".srt", CompanionOwner::kVideo, NameForm::kPlain},
    {CompanionKind::kPp3, ".pp3", CompanionOwner::kMediaFile, NameForm::kPlain},
};

constexpr char kTakeoutSuffix[] = ".json";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// darktable numbers a photo's versions from _01; "_NN" of two to four
// digits right before the extension of rest ("IMG_1234_01.CR2").
bool SplitVersion(const std::string& rest, std::string* owner, std::string* tag) {
  // In "IMG_1234_01.CR2" the extension starts at 11 and the digits at 9, which gives the owner
  // "IMG_1234.CR2" and the tag "_01".
  const size_t extension = static_cast<size_t>(ansi_path::Extension(rest.c_str()) - rest.c_str());
  size_t digits = extension;
  while (digits > 0 && IsDigit(rest[digits - 1])) --digits;
  const size_t count = extension - digits;
  // "IMG_1234.CR2" passes as well, as version 1234 of "IMG.CR2". The plain reading stands ahead of
  // this one in the table, so a file of the full name is preferred.
  if (count < 2 || count > 4 || digits == 0 || rest[digits - 1] != '_') return false;
  *owner = rest.substr(0, digits - 1) + rest.substr(extension);
  *tag = rest.substr(digits - 1, count + 1);
  return true;
}

// Apple's IMG_O1234 (or IMG_E1234) for IMG_1234: "_O" (either case) and a
// digit.
bool SplitAppleLetter(const std::string& rest, char letter, std::string* owner) {
  // letter must be lower case, as it is looked for in the folded name. The place found there is
  // used on rest itself, so folding must keep the length. "IMG_O1234" matches at 3 and gives
  // "IMG_1234"; only the first match is looked at.
  const size_t at = FoldedName(rest.c_str()).find(std::string("_") + letter);
  if (at == std::string::npos || at + 2 >= rest.size() || !IsDigit(rest[at + 2])) return false;
  *owner = rest.substr(0, at + 1) + rest.substr(at + 2);
  return true;
}

void AddReadings(const CompanionRule& rule, const std::string& rest, std::vector<CompanionReading>* readings) {
  // Starts out as the plain reading, with all of rest as the owner; the other forms replace the
  // owner's name and may set a tag.
  CompanionReading reading{rule.kind, rule.owner, rest, "", rule.suffix};
  // A name that carries its owner's whole name carries an extension.
  if (rule.owner == CompanionOwner::kMediaFile && *ansi_path::Extension(rest.c_str()) == '\0') return;
  switch (rule.form) {
    case NameForm::kPlain:
      readings->push_back(reading);
      return;
    case NameForm::kVersion:
      if (SplitVersion(rest, &reading.ownerName, &reading.tag)) readings->push_back(reading);
      return;
    case NameForm::kAppleOriginal:
      reading.tag = "_o";
      if (SplitAppleLetter(rest, 'o', &reading.ownerName)) readings->push_back(reading);
      return;
    case NameForm::kAppleEdit:
      reading.tag = "_e";
      if (SplitAppleLetter(rest, 'e', &reading.ownerName)) readings->push_back(reading);
      return;
    case NameForm::kGoProProxy:
      // The proxy's name doesn't tell which of the two videos it belongs to, so "GL010123" gives
      // both "GX010123" and "GH010123".
      if (rest.size() < 3 || FoldedName(rest.substr(0, 2).c_str()) != "gl") return;
      for (const char* video : {"GX", "GH"}) {
        reading.ownerName = video + rest.substr(2);
        readings->push_back(reading);
      }
      return;
  }
}

}  // namespace

const char* CompanionKindName(CompanionKind kind) {
  switch (kind) {
    case CompanionKind::kXmp: return "xmp";
    case CompanionKind::kAae: return "aae";
    case CompanionKind::kThm: return "thm";
    case CompanionKind::kLrv: return "lrv";
    case CompanionKind::kSrt: return "srt";
    case CompanionKind::kPp3: return "pp3";
    case CompanionKind::kTakeoutJson: return "takeout-json";
    case CompanionKind::kWav: return "wav";
    case CompanionKind::kEdit: return "edit";
  }
  return "";
}

std::vector<CompanionReading> ReadCompanionName(const char* name) {
  std::vector<CompanionReading> readings;
  const char* extension = ansi_path::Extension(name);
  const std::string folded = FoldedName(extension);
  const std::string rest(name, static_cast<size_t>(extension - name));
  if (rest.empty()) return readings;
  // One name can give several readings: "IMG_1234_01.CR2.xmp" gives the whole name, version 01 of
  // "IMG_1234.CR2", and the stem. "IMG_1234.xmp" gives the stem alone, as its rest has no
  // extension.
  for (const CompanionRule& rule : kRules) {
    if (folded == rule.suffix) AddReadings(rule, rest, &readings);
  }
  return readings;
}

bool ReadAppleEditName(const char* name, CompanionReading* reading) {
  const char* extension = ansi_path::Extension(name);
  const media::MediaType* type = media::FindMediaType(extension);
  const std::string rest(name, static_cast<size_t>(extension - name));
  std::string owner;
  if (!type || !SplitAppleLetter(rest, 'e', &owner)) return false;
  // Only JPEG, HEIF and video files count as edited copies; another type with "_E" in its name is
  // refused. The owner is named without an extension, since the original may have a different one.
  const bool still = type->kind == media::MediaKind::kJpeg || type->kind == media::MediaKind::kHeif;
  if (!still && !media::IsVideoKind(type->kind)) return false;
  *reading = CompanionReading{CompanionKind::kEdit, still ? CompanionOwner::kStill : CompanionOwner::kVideo, owner, "_e",
                              type->archiveExtension};
  return true;
}

CompanionReading TakeoutJsonReading(const std::string& ownerName) {
  return CompanionReading{CompanionKind::kTakeoutJson, CompanionOwner::kMediaFile, ownerName, "", kTakeoutSuffix};
}

// Version 01 of a ".cr2" owner's XMP gets "_01.cr2.xmp". A companion that names only its owner's
// stem leaves the extension out, as in "_o.aae".
std::string CompanionArchiveTail(const CompanionReading& reading, const char* ownerExtension) {
  const bool carriesOwner = reading.owner == CompanionOwner::kMediaFile;
  return reading.tag + (carriesOwner ? ownerExtension : "") + reading.suffix;
}

// These are the kinds whose archive names may carry a ".v<N>"; ParseCompanionArchiveName refuses
// it on others.
bool IsEditSidecar(CompanionKind kind) {
  return kind == CompanionKind::kXmp || kind == CompanionKind::kAae || kind == CompanionKind::kPp3;
}

// "_01.cr2.xmp" with version 2 becomes "_01.cr2.v2.xmp". The tail must hold a dot, and only
// versions 2 to 999 are read back by StripSidecarVersion.
std::string SidecarVersionTail(const std::string& tail, int version) {
  const size_t suffix = tail.find_last_of('.');
  return tail.substr(0, suffix) + ".v" + std::to_string(version) + tail.substr(suffix);
}

namespace {

// Takes a later version's ".v<N>" (N from 2, no leading zero) from before
// the suffix of rest: false when it holds none.
bool StripSidecarVersion(std::string* rest) {
  const size_t suffix = rest->find_last_of('.');
  if (suffix == std::string::npos || suffix == 0) return false;
  size_t digits = suffix;
  while (digits > 0 && IsDigit((*rest)[digits - 1])) --digits;
  const size_t count = suffix - digits;
  // The limit of three digits keeps atoi in range, and digits of at least 2 keeps the look at ".v"
  // inside the string. In ".cr2.v2.xmp" the digit is at 6, so three characters from 4 go and
  // ".cr2.xmp" is left.
  if (count == 0 || count > 3 || digits < 2 || rest->compare(digits - 2, 2, ".v") != 0) return false;
  const int version = std::atoi(rest->c_str() + digits);
  if (version < 2 || (*rest)[digits] == '0') return false;
  rest->erase(digits - 2, suffix - digits + 2);
  return true;
}

}  // namespace

// The outputs count only when it answers true, as base may be set before the rest of the name is
// refused.
bool ParseCompanionArchiveName(const char* name, std::string* base, CompanionKind* kind, std::string* ownerExtension) {
  // The base runs to the first '_' or '.' behind "YYYYMMDD-HHMMSS-NN".
  const std::string whole(name);
  const size_t end = whole.find_first_of("_.", 16);
  if (end == std::string::npos) return false;
  CaptureTime time;
  int number;
  std::string extension;
  // ParseArchiveFileName wants a photo's full name, so the base is lent a ".jpg"; only its verdict
  // is used here.
  if (!ParseArchiveFileName((whole.substr(0, end) + ".jpg").c_str(), &time, &number, &extension)) return false;
  std::string tail = whole.substr(end);
  std::string tag;
  if (tail.compare(0, 3, "_o.") == 0 || tail.compare(0, 3, "_e.") == 0) {
    tag = tail.substr(0, 2);
  } else if (tail[0] == '_') {
    size_t digits = 1;
    while (digits < tail.size() && IsDigit(tail[digits])) ++digits;
    // digits counts the underscore too, so 3 to 5 means the two to four digits that SplitVersion
    // takes.
    if (digits < 3 || digits > 5) return false;
    tag = tail.substr(0, digits);
  }
  std::string rest = tail.substr(tag.size());
  // A later version of an edit sidecar: read as its first, and only as one.
  const bool version = StripSidecarVersion(&rest);
  if (version) {
    std::string first = whole.substr(0, end) + tag + rest;
    // "20220701-110000-00.cr2.v2.xmp" is read again as "20220701-110000-00.cr2.xmp". Each round
    // shortens the name, so the calls come to an end.
    return ParseCompanionArchiveName(first.c_str(), base, kind, ownerExtension) && IsEditSidecar(*kind);
  }
  // The readings the filing gives, tried against the rest of the name.
  auto matches = [&](CompanionKind k, CompanionOwner owner, const char* suffix, const std::string& wantedTag) {
    const size_t suffixLength = std::strlen(suffix);
    if (tag != wantedTag || rest.size() < suffixLength || rest.compare(rest.size() - suffixLength, suffixLength, suffix) != 0) {
      return false;
    }
    // What stands between tag and suffix tells the owner forms apart: ".cr2.xmp" leaves ".cr2",
    // which a media file's companion needs, while ".xmp" leaves nothing, as a stem's companion
    // needs.
    const std::string named = rest.substr(0, rest.size() - suffixLength);
    const bool good = owner == CompanionOwner::kMediaFile ? media::IsArchiveExtension(named.c_str()) : named.empty();
    if (good) {
      *kind = k;
      *ownerExtension = named;
    }
    return good;
  };
  *base = whole.substr(0, end);
  // An edited copy: its own archive extension behind "_e".
  if (tag == "_e" && media::IsArchiveExtension(rest.c_str())) {
    *kind = CompanionKind::kEdit;
    ownerExtension->clear();
    return true;
  }
  for (const CompanionRule& rule : kRules) {
    // A GoPro proxy is filed without a tag, so its archive name reads back like a plain one.
    const char* wantedTag = rule.form == NameForm::kAppleOriginal ? "_o" : rule.form == NameForm::kAppleEdit ? "_e" : "";
    if (rule.form == NameForm::kVersion) {
      // The tag is passed as its own wanted tag, so any version number matches; the length test
      // keeps out the empty tag and the two letter tags.
      if (tag.size() > 2 && tag != "_o" && matches(rule.kind, rule.owner, rule.suffix, tag)) return true;
      continue;
    }
    if (matches(rule.kind, rule.owner, rule.suffix, wantedTag)) return true;
  }
  // The Takeout JSON has no row in the table, so it is tried by itself at the end.
  return matches(CompanionKind::kTakeoutJson, CompanionOwner::kMediaFile, kTakeoutSuffix, "");
}

std::string DescribeOwner(const CompanionReading& reading) {
  switch (reading.owner) {
    case CompanionOwner::kMediaFile: return reading.ownerName;
    case CompanionOwner::kStem: return reading.ownerName + ".*";
    case CompanionOwner::kStill: return "a still " + reading.ownerName + ".*";
    case CompanionOwner::kVideo: return "a video " + reading.ownerName + ".*";
  }
  return reading.ownerName;
}
