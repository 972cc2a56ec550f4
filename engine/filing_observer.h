// What became of each file handed to the filing, for an optional listener:
// front ends that report per-file outcomes set one.
#pragma once

enum class FilingOutcome {
  kCopied,       // a new copy was made in the archive, and it is on disk
  kAlreadyHeld,  // an identical copy was found under the photo's date
  kPassedOver,   // read, and not a photo to file: not a JPEG, no usable date
  kFailed,       // could not be read, or a photo that could not be filed
  kNotAttempted,  // left alone: an earlier copy found the archive unable to take any
};

// True for the outcomes that leave the file in the archive: copied now, or
// found there already.
inline bool IsInArchive(FilingOutcome outcome) {
  return outcome == FilingOutcome::kCopied || outcome == FilingOutcome::kAlreadyHeld;
}

// Why a file was passed over or failed; kNone for the other outcomes.
enum class FilingReason {
  kNone,
  kNotJpegName,      // the name does not end in .jpg or .jpeg
  kNoExifFirst,      // the file does not begin with an EXIF segment
  kNoCaptureDate,    // the EXIF record holds no capture date
  kDateOutOfRange,   // detail names the field
  kNotRegularFile,   // a FIFO, socket, device or the like: never opened
  kUnreadable,       // it exists but can't be opened, listed or read
  kSourceChanged,    // the source changed while it was copied
  kNoFreeNumber,     // every number of that second holds another photo
  kCopyFailed,       // detail holds the system's message
  kDiskFull,         // the archive's disk is full (detail: the system's message)
  kArchiveReadOnly,  // the archive's disk takes no writes (detail: the system's message)
  kPathTooLong,      // longer than this side of the system can take
  kNotMediaName,     // every kind: the name's extension is no media kind's
  kNoDate,           // every kind: the file holds no usable date (detail: what the reader found)
  kNotMediaContent,  // every kind: a media name whose bytes are of no kind the readers take (detail: what they are)
  kOrphanCompanion,  // a companion's name, with no photo or video of its own beside it (detail: the names looked for)
  kCompanionDiffers,  // the archive holds other bytes under the name of its shot's kind (detail: both files)
  kShotNotFiled,     // its shot's main file was not filed (detail: which, and why)
  kNameNotRepresentable,  // the paths' text holds neither its name nor a short one
  kTakeoutJsonShared,  // a Takeout JSON that two media files lead to: neither takes it (detail: which)
  kCompanionNameTaken,  // another companion of its shot takes the same archive name, with other bytes (detail: which)
  kLikeReservation,  // so small and plain the archive would take it for a name reservation of its own
  kDotName,          // a name that begins with a dot, passed over by the walk (detail: a folder's, not looked into)
};

struct FilingReport {
  const char* path;         // the path as the walker handed it over
  FilingOutcome outcome;
  FilingReason reason;
  const char* detail;       // what was found (the date, the file's kind, the system's message), or ""
  const char* archivePath;  // the archive file taken or matched, or ""
  const char* kind = "";        // every kind: "jpeg", "heif", ... for a media name, else ""
  const char* dateSource = "";  // every kind: where the date came from ("exif:DateTimeOriginal", ...)
  const char* companionOf = "";  // a shot's member other than its main file: the main file's path
  // A file filed (or held) as it is, with something the user should hear
  // of ("cut short"), or "". The detail says it in full.
  const char* warning = "";
  // Every kind: the zone its name's time was made with, in words, or "".
  const char* zone = "";
  // The span a clock correction moved its name's time by ("+01:00"), or "".
  const char* clockCorrection = "";
};

// A short fixed token for a reason ("not-jpeg-name", "copy-failed", ...).
const char* FilingReasonToken(FilingReason reason);

// A reason in a few words for people ("not a .jpg/.jpeg name", "disk full").
const char* FilingReasonText(FilingReason reason);

// Given to a drop with its settings (DropSettings, drop.h).
using FilingObserver = void (*)(const FilingReport& report, void* context);
