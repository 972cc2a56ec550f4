// One companion's name in the archive: it stands in its shot's day folder,
// beside a media file of its base, and an XMP or AAE reads as XML, a
// Takeout JSON as JSON.
#pragma once

#include <string>

#include "archive_findings.h"
#include "archive_sum_check.h"
#include "day_folder_names.h"

// Checks the file at path, named name, found at relative below the root;
// inDayFolder: its folder is a day folder, whose names day holds. What is
// no companion's name there is a stray file. Tells each problem to
// findings, and counts each companion among the files; a companion beside
// its owner is held against its sum in sums.
void CheckArchiveCompanion(const std::string& path, const std::string& name, const std::string& relative,
                           bool inDayFolder, const DayFolderNames& day, ArchiveSumCheck& sums,
                           ArchiveFindings& findings);
