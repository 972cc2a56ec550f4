// How the archive check's problems are named in what --verify prints.
#pragma once

#include <cstdint>
#include <string>

#include "archive_check.h"
#include "media_kind.h"

// A short description of a problem found in a file of kind, e.g. "cut
// short", "not a whole PNG", "no EXIF capture date".
const char* ArchiveProblemText(ArchiveProblem problem, media::MediaKind kind = media::MediaKind::kJpeg);

// The note for an archive with files that have no sum: how many.
std::string UnsealedNote(uint64_t files);
