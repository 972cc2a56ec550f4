// The archive check of the undated area (undated_area.h): no rule of dates
// or names holds there, so each file is only held against the sum its
// folder keeps for it, and each sum against its file.
#pragma once

#include <string>
#include <vector>

#include "archive_check.h"
#include "archive_findings.h"

// The names in folder, sorted; *listed false when it can't be listed.
using SortedListing = std::vector<std::string> (*)(const std::string& folder, bool* listed);

// Checks folder, the undated area or a folder below it, and every folder
// below it; seals and scrubs there as settings say, as in a day folder.
void CheckUndatedArea(const std::string& folder, SortedListing list, ArchiveFindings& findings,
                      const ArchiveCheckSettings& settings);
