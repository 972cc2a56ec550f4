// A last resort for a file that nothing else dates (--date-from-file-times):
// the earlier of its modification and birth times, unless that instant is
// one no camera wrote: the FAT epoch a clock that was never set gives, a
// time still to come, or a time before the file's kind existed.
#pragma once

#include <cstdint>
#include <string>

#include "os.h"

// How far past now a file's time may stand and still be taken: clocks of
// machines that shared a disk, and FAT's local times read in another zone.
constexpr int64_t kFileTimesFutureMargin = 24 * 60 * 60;

// The first year a file with this archive extension (".heic", ".cr3", ...)
// could have been made; 1980, FAT's epoch, for one not listed.
int FirstYearOfKind(const char* archiveExtension);

// The earlier of times' modification and birth times, in the system's
// zone, as "YYYY:MM:DD HH:MM:SS"; false, with why in words, when that time
// is refused.
bool FileTimesDate(const os::FileTimes& times, const char* archiveExtension, int64_t now, char (&text)[20],
                   std::string* why);
