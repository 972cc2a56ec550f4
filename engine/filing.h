// Filing one photo into the archive:
// <root>/YYYY/MM/DD/YYYYMMDD-HHMMSS-NN.jpg, where NN (00 to 999) tells apart
// different photos of one second. Sources are only read; archive files are
// never replaced.
#pragma once

// Makes the year, month and day folders below the archive root, one level
// at a time. False at the first level that something other than a folder
// holds (or whose path can't be made).
bool MakeDateFolders(int year, int month, int day);

// True when the photo at sourcePath is in the archive afterwards: copied now
// under the first free number, or found identical under a number before it.
bool FilePhoto(const char* sourcePath);
