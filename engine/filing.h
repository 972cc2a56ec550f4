// Filing one photo into the archive:
// <root>/YYYY/MM/DD/YYYYMMDD-HHMMSS-NN.jpg, where NN (00 to 999) tells apart
// different photos of one second. Sources are only read; archive files are
// never replaced.
#pragma once

// Makes the year, month and day folders below the archive root, one level
// at a time. False at the first level that does not stand afterwards:
// something other than a folder holds it, or the system could not make it.
bool MakeDateFolders(int year, int month, int day);

// True when the photo at sourcePath is in the archive afterwards: copied now
// under the first free number, or found identical under a number before it.
bool FilePhoto(const char* sourcePath);

// In a dry run FilePhoto decides exactly as a real run would, counting the
// photos it planned earlier in the same drop, and reports each decision, but
// makes no folder and writes no file. Set before a drop begins.
void SetFilingDryRun(bool dryRun);

// When set, a copy that the archive refuses for good (its disk is full or
// takes no writes) ends the drop's copying: what was written is still made
// durable, and every later file of the drop is reported not attempted,
// unread. Unset, each file is tried. Set before a drop begins.
void SetFilingStopOnFullArchive(bool stop);

// A drop: every path of one drop is walked between BeginDrop and EndDrop.
// Within a drop, each real folder is walked once, and copies may be held
// back to be made durable together; EndDrop makes every copy of the drop
// durable and reports it. FilePhoto and ProcessPath outside a drop are a
// drop of their own.
void BeginDrop();
void EndDrop();
