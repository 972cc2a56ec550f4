/*
 * Lets a test file one photo in a drop of its own, or make one day's folders, and get a plain bool
 * back.
 */
#include "filing_testing.h"

#include "archive_name.h"
#include "date_folders.h"
#include "drop.h"
#include "filing_failure.h"
#include "filing_steps.h"

bool FilePhoto(const char* sourcePath, const DropSettings& settings) {
  ScopedDrop own(settings);
  const bool filed = FileOnItsOwn(own.Session(), sourcePath);
  // End() stands first so that the drop is ended even when filing failed; both must succeed.
  return own.End() && filed;
}

bool MakeDateFolders(int year, int month, int day) {
  CaptureTime t{{year, month, day, 0, 0, 0}};
  FilingFailure failure;
  return MakeDateFoldersOf(t, true, &failure);
}
