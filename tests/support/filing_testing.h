// Shorthands of the filing for tests: one photo filed as a drop of its own
// with chosen settings, and the date folders of a day made outright.
#pragma once

#include "drop_settings.h"

// FilePhoto (filing.h) as a drop of its own with settings, whatever drop is
// open: true when the photo is in the archive once the drop has ended.
bool FilePhoto(const char* sourcePath, const DropSettings& settings);

// Makes the year, month and day folders below the archive root, one level
// at a time. False at the first level that does not stand afterwards.
bool MakeDateFolders(int year, int month, int day);
