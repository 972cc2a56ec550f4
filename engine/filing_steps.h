// The steps of one file's filing that a shot's filing shares with a photo
// of no shot: taking and dating a media file through its one open, filing
// it at the name of the number chosen (shot_number.h), and the report.
#pragma once

#include <cstdint>
#include <string>

#include "archive_name.h"
#include "archive_path.h"
#include "decision.h"
#include "os.h"
#include "shot_number.h"

class DropSession;
class FolderPhotoZones;
namespace media {
struct TakeoutMatch;
}

// What the filing of every kind needs of a file before its date is tested:
// the date text, the archive extension, and what the report says of both.
struct DatedSource {
  char date[20] = {};
  const char* extension = kJpegArchiveExtension;
  const char* kind = "";
  const char* dateSource = "";
  bool cutShort = false;  // a JPEG whose data ends without its end-of-image marker
  std::string note;  // what its report's detail adds once it is filed (media_filing_date.h)
  std::string zone;  // the zone its name's time was made with, in words (ZoneWords), or "" by the window's rules
  // Where the rules' clock correction moved date: the time the camera's
  // clock wrote, and the span it was moved by.
  bool corrected = false;
  char cameraDate[20] = {};
  int64_t clockSeconds = 0;
  std::string clockCamera;  // the correction's ClockCorrection::CameraText()
};

// The drop's stop on a refusing archive, then a path this side can take:
// false, with the refusal, when the file is not to be read at all.
bool MayRead(const char* sourcePath, DropSession& drop, Decision* refusal);

// Opens the source for every later read of it. What is no regular file is
// passed over, named by what stands there; a file that can't be opened has
// failed.
bool OpenSource(const char* sourcePath, const DropSession& drop, os::SourceFile& source, Decision* refusal);

// False, with *refusal filled, for a file of a few plain bytes (empty, all
// zero bytes, or beginning ".zorvane-") that the archive would take for a
// name reservation under an archive name, and one day remove: never filed.
bool MayFile(os::SourceFile& source, Decision* refusal);

// Everything before a photo's name is chosen: the checks of MayRead, the
// rules' judgement of its name, the one open of its source and its date
// text. False, with the refusal (its kind filled in), when the file is not
// filed. takeout, where given, is the Takeout JSON its folder's names
// matched to it; else one is looked for beside it.
// photos: its folder's photos' offsets, for a movie's zone (movie_zone.h).
bool OpenAndDate(const char* sourcePath, DropSession& drop, os::SourceFile& source, DatedSource* dated,
                 Decision* refusal, const media::TakeoutMatch* takeout = nullptr, FolderPhotoZones* photos = nullptr);

// The capture time of a date text, or the refusal of a date out of range.
bool TestDate(const DatedSource& dated, CaptureTime* t, Decision* refusal);

// Files the file at sourcePath, open in source, under name, whose path is
// dest: a copy where the name is free, already held where it holds the
// same bytes; true with that decision. False when another file holds dest:
// nothing is done. A copy that keepsNumber is named at dest or fails (a
// shot's files).
bool FileAtName(DropSession& drop, const char* sourcePath, os::SourceFile& source, const NumberedName& name,
                const char* dest, Decision* decision, bool keepsNumber = false);

// FileAtName's copy, for a dest just found free (NameHolder::kNobody).
Decision CopyToFreeName(DropSession& drop, const char* sourcePath, os::SourceFile& source, const NumberedName& name,
                        const char* dest, bool keepsNumber);

// The main file of a shot (a photo of no shot is a shot of one) under name,
// at the number choice found: held there already, copied to the name found
// free, or, where the shot moved to another number, filed at that name.
Decision FileMainAt(DropSession& drop, const char* sourcePath, os::SourceFile& source, const NumberedName& name,
                    const ShotNumber& choice, bool keepsNumber);

// A JPEG cut short is filed as the user has it, and its report says so.
void MarkCutShort(const DatedSource& dated, Decision* decision);

// A file filed with a note (read as the kind its bytes are, not its
// name's; a camcorder's zone): its report's detail says it. Its report
// names the zone its name was made with, too.
void MarkNote(const DatedSource& dated, Decision* decision);

// The filing of a file on its own, a photo of no shot: its decision, made
// and reported; then, when the drop's written copies make a whole batch,
// their flush and naming. False when the photo is not in the archive, nor
// on its way there, or when a copy failed meanwhile.
bool FileOnItsOwn(DropSession& drop, const char* sourcePath);

// Hands a decision to the drop's reports; companionOf names the main file
// of the decision's shot, or is "".
void ReportDecision(DropSession& drop, const char* sourcePath, Decision decision, const char* companionOf = "");
