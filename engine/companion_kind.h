// The files that go with a photo or video in its folder: editors'
// sidecars, Apple's edits, cameras' thumbnails and proxies, drones'
// telemetry, exported metadata. One table says which names are whose and
// what each is called in the archive, read both ways: a source's name to
// the owner it asks for, and an archive name back to its shot's base.
#pragma once

#include <string>
#include <vector>

enum class CompanionKind { kXmp, kAae, kThm, kLrv, kSrt, kPp3, kTakeoutJson, kWav, kEdit };

// "xmp", "aae", "thm", "lrv", "srt", "pp3", "takeout-json", "wav", "edit".
const char* CompanionKindName(CompanionKind kind);

// Whom a companion's name asks for in its folder.
enum class CompanionOwner {
  kMediaFile,  // the media file of exactly that name: X.EXT for X.EXT.xmp
  kStem,       // a media file of that stem, a RAW before a still before any other: X for X.xmp
  kStill,      // the JPEG or HEIF still of that stem
  kVideo,      // the video of that stem
};

// One reading of a companion's name: its kind, the owner it asks for, and
// what its archive name is made of: <base><tag>[<owner's extension>]<suffix>,
// the owner's archive extension only where the name carries its owner's.
struct CompanionReading {
  CompanionKind kind;
  CompanionOwner owner;
  std::string ownerName;  // kMediaFile: the owner's whole name; else its stem
  std::string tag;        // "_01" for darktable's version 01, "_o" for the edits of Apple's original, "_e" for its edited copy
  const char* suffix;     // ".xmp", ".aae", ...: lower case; an edited copy's own archive extension
};

// Every reading the table allows of a file's name, in the order they are
// tried; empty for a name of no companion. Names are matched in any letter
// case. A Takeout JSON is matched against its folder (takeout_names.h).
std::vector<CompanionReading> ReadCompanionName(const char* name);

// The reading of an iPhone's edited copy IMG_E1234.HEIC (or .JPG, .MOV) as
// a companion of its original IMG_1234 of its own role, a still or a video,
// archived as B_e.heic: false for any other name.
bool ReadAppleEditName(const char* name, CompanionReading* reading);

// The reading of a Takeout JSON that belongs to the media file ownerName.
CompanionReading TakeoutJsonReading(const std::string& ownerName);

// The archive name's tail behind its shot's base "YYYYMMDD-HHMMSS-NN":
// ownerExtension is the archive extension of its owner (".cr2").
std::string CompanionArchiveTail(const CompanionReading& reading, const char* ownerExtension);

// The companions photo tools write their edits into (XMP, AAE, PP3).
bool IsEditSidecar(CompanionKind kind);

// The archive tail of version `version` (2 and up) of an edit sidecar
// whose first version's tail is tail: ".v<version>" before its suffix, so
// ".cr2.xmp" gives ".cr2.v2.xmp" and "_o.aae" gives "_o.v2.aae". Tools
// take it for no photo's sidecar, and the first version stays as it is.
std::string SidecarVersionTail(const std::string& tail, int version);

// Reads an archive file name back as a companion's: true, with its shot's
// base, its kind and the archive extension of the owner its tail names
// ("" for a tail that names none), only for a tail the table gives behind a
// base that names some time and number. An edit sidecar's later version
// (SidecarVersionTail) reads as its first version's kind and owner.
bool ParseCompanionArchiveName(const char* name, std::string* base, CompanionKind* kind, std::string* ownerExtension);

// The owner a reading looks for, for an orphan's detail: "IMG_0002.CR2",
// "IMG_0002.*", "a still IMG_1234.*", "a video GX010123.*".
std::string DescribeOwner(const CompanionReading& reading);
