/*
 * Turns a problem code, with the kind of the file it was found in, into the short phrase shown to
 * people. ArchiveProblemText picks the phrase in one switch; a malformed file's phrase comes from
 * a table searched by kind, and the three capture date problems have a second wording for video.
 * The other problems read the same whatever the kind. These phrases are string literals, so a
 * caller may keep the pointer and must not free it. UnsealedNote stands apart and builds a new
 * string around its count.
 */
#include "archive_problem_text.h"

#include <string>

namespace {

// What a damaged file of each kind is called.
struct KindWords {
  media::MediaKind kind;
  const char* malformed;
};

// The JPEG row must stay first, because MalformedWords falls back to row 0 for a kind that has no
// row here. A new kind without its own row would thus be reported as "not a whole JPEG".
constexpr KindWords kKindWords[] = {
    {media::MediaKind::kJpeg, "not a whole JPEG"},  {media::MediaKind::kHeif, "not a whole HEIF file"},
    {media::MediaKind::kPng, "not a whole PNG"},    {media::MediaKind::kTiff, "not a whole TIFF or RAW file"},
    {media::MediaKind::kCr3, "not a whole CR3"},    {media::MediaKind::kVideo, "not a whole video"},
    {media::MediaKind::kRaf, "not a whole RAF"},    {media::MediaKind::kMrw, "not a whole MRW"},
    {media::MediaKind::kX3f, "not a whole X3F"},    {media::MediaKind::kWebp, "not a whole WebP"},
    {media::MediaKind::kAvi, "not a whole AVI"},    {media::MediaKind::kMpegTs, "not a whole transport stream"},
};

const char* MalformedWords(media::MediaKind kind) {
  for (const KindWords& words : kKindWords) {
    if (words.kind == kind) return words.malformed;
  }
  return kKindWords[0].malformed;
}

}  // namespace

const char* ArchiveProblemText(ArchiveProblem problem, media::MediaKind kind) {
  // The photo kinds carry their dates in EXIF, a video in its own boxes.
  const bool video = kind == media::MediaKind::kVideo;
  // The switch has no default label, so a compiler that warns of unhandled enumerators can point
  // at a newly added problem. Without a case of its own, such a value would leave the switch and
  // be told as "unknown".
  switch (problem) {
    case ArchiveProblem::kNone: return "ok";
    case ArchiveProblem::kStrayFolder: return "stray folder";
    case ArchiveProblem::kStrayFile: return "stray file";
    case ArchiveProblem::kTemporaryFile: return "temporary file left behind";
    case ArchiveProblem::kMisplaced: return "in the wrong date folder";
    case ArchiveProblem::kEmpty: return "empty file";
    case ArchiveProblem::kCutShort: return "cut short";
    case ArchiveProblem::kMalformed: return MalformedWords(kind);
    case ArchiveProblem::kNoCaptureDate: return video ? "no capture date" : "no EXIF capture date";
    case ArchiveProblem::kDateOutOfRange: return video ? "capture date out of range" : "EXIF capture date out of range";
    case ArchiveProblem::kDateDiffers:
      return video ? "name's date differs from its capture date" : "name's date differs from its EXIF date";
    case ArchiveProblem::kDuplicate: return "duplicate";
    case ArchiveProblem::kUnreadable: return "unreadable";
    case ArchiveProblem::kOrphanCompanion: return "companion of no photo or video";
    case ArchiveProblem::kNotXml: return "not XML";
    case ArchiveProblem::kTakeoutJsonUnparsed: return "Takeout JSON does not parse";
    case ArchiveProblem::kDamagedSinceFiled: return "damaged since filed";
    case ArchiveProblem::kMissing: return "missing";
    case ArchiveProblem::kEditedSinceFiled: return "edited since filed";
    case ArchiveProblem::kSumsNotKept: return "sums not kept";
    case ArchiveProblem::kCheckTimesNotKept: return "check times not kept";
    case ArchiveProblem::kClockCorrected:
    case ArchiveProblem::kSystemEntry:
    case ArchiveProblem::kNoDateInside: return "note";
  }
  return "unknown";
}

std::string UnsealedNote(uint64_t files) {
  // The parentheses keep the shared ending outside the choice: + binds tighter than ?:, so without
  // them a count of 1 would give just "1 file has". Zero takes the plural, "0 files have".
  return (files == 1 ? std::string("1 file has") : std::to_string(files) + " files have") +
         " no sum kept (filed by the window program, or before sums were kept), so a change since filing can't "
         "be told there; --seal adds them";
}
