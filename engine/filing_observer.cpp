/*
 * Maps each filing reason to fixed English text, in one form for people and one for programs. The
 * two functions are separate switches over the same enum and share no table, so a new reason needs
 * a case in both. They keep no state and return string literals, so callers may hold the pointers
 * for as long as the program runs and never free them.
 */
#include "filing_observer.h"

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// reason added without its words.
const char* FilingReasonText(FilingReason reason) {
  switch (reason) {
    case FilingReason::kNone: return "no reason given";
    case FilingReason::kNotJpegName: return "not a .jpg/.jpeg name";
    case FilingReason::kNoExifFirst: return "no EXIF segment first";
    case FilingReason::kNoCaptureDate: return "no capture date";
    case FilingReason::kDateOutOfRange: return "capture date out of range";
    case FilingReason::kNotRegularFile: return "not a regular file";
    case FilingReason::kUnreadable: return "unreadable";
    case FilingReason::kSourceChanged: return "source changed while copied";
    case FilingReason::kNoFreeNumber: return "no free number in its second";
    // Also covers an archive path that is too long and a name taken meanwhile, so the report's
    // detail is needed to tell the cases apart.
    case FilingReason::kCopyFailed: return "copy failed";
    // Files left alone after the archive refused a copy carry the refusing reason too, so these
    // words can stand beside a file that was not tried.
    case FilingReason::kDiskFull: return "disk full";
    case FilingReason::kArchiveReadOnly: return "archive read-only";
    // Said of the source's path, which MayRead tests before anything is opened.
    case FilingReason::kPathTooLong: return "path too long for this system";
    case FilingReason::kNotMediaName: return "not a photo or video name";
    case FilingReason::kNoDate: return "no date";
    case FilingReason::kNotMediaContent: return "its bytes are no photo or video";
    case FilingReason::kOrphanCompanion: return "no photo or video of its own beside it";
    case FilingReason::kCompanionDiffers: return "the archive holds another file of its kind for its shot";
    case FilingReason::kShotNotFiled: return "its photo or video was not filed";
    case FilingReason::kNameNotRepresentable: return "name not representable";
    case FilingReason::kTakeoutJsonShared: return "the Takeout JSON of two photos or videos";
    case FilingReason::kCompanionNameTaken: return "another file of its shot takes its archive name";
    case FilingReason::kLikeReservation: return "too small to be told from a name reservation";
    case FilingReason::kDotName: return "a dot-name, passed over";
  }
  // Reached only by a value that matches no enumerator, such as an integer cast to the enum.
  return "unknown reason";
}

// Each token is the enumerator's name without its k, in lower case with hyphens: kDiskFull gives
// "disk-full". The words above can be reworded without changing a token.
const char* FilingReasonToken(FilingReason reason) {
  switch (reason) {
    case FilingReason::kNone: return "none";
    case FilingReason::kNotJpegName: return "not-jpeg-name";
    case FilingReason::kNoExifFirst: return "no-exif-first";
    case FilingReason::kNoCaptureDate: return "no-capture-date";
    case FilingReason::kDateOutOfRange: return "date-out-of-range";
    case FilingReason::kNotRegularFile: return "not-regular-file";
    case FilingReason::kUnreadable: return "unreadable";
    case FilingReason::kSourceChanged: return "source-changed";
    case FilingReason::kNoFreeNumber: return "no-free-number";
    case FilingReason::kCopyFailed: return "copy-failed";
    case FilingReason::kDiskFull: return "disk-full";
    case FilingReason::kArchiveReadOnly: return "archive-read-only";
    case FilingReason::kPathTooLong: return "path-too-long";
    case FilingReason::kNotMediaName: return "not-media-name";
    case FilingReason::kNoDate: return "no-date";
    case FilingReason::kNotMediaContent: return "not-media-content";
    case FilingReason::kOrphanCompanion: return "orphan-companion";
    case FilingReason::kCompanionDiffers: return "companion-differs";
    case FilingReason::kShotNotFiled: return "shot-not-filed";
    case FilingReason::kNameNotRepresentable: return "name-not-representable";
    case FilingReason::kTakeoutJsonShared: return "takeout-json-shared";
    case FilingReason::kCompanionNameTaken: return "companion-name-taken";
    case FilingReason::kLikeReservation: return "like-reservation";
    case FilingReason::kDotName: return "dot-name";
  }
  // Differs from the "none" of kNone, so a value outside the enum is not mistaken for a missing
  // reason.
  return "unknown";
}
