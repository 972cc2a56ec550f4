// Where the archive lies: the folder "photo" beside the program unless a
// front end names another; every archive path is built here.
#pragma once

#include "app_path.h"

// Names the archive root: a full folder path without a trailing separator,
// or nullptr for "photo" beside the program. Set before any filing starts.
// A path that leaves no room below it makes every archive operation fail.
void SetArchiveRoot(const char* absolutePath);

// The archive root followed by one separator and a path below it (or the
// root alone for ""). False when the result can't be had or does not fit.
bool MakeArchivePath(const char* belowRoot, char (&path)[kPathBufferSize]);

// Makes sure the archive root itself stands (EnsureFolderAt).
bool EnsureArchiveRoot();
