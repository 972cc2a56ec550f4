// The total that progress is measured against: a listing of the files below
// some paths, with their sizes, before the real work reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ListingTotals {
  uint64_t files = 0;
  uint64_t bytes = 0;
};

using ListingProgress = void (*)(uint64_t files, void* context);

// Counts the files at or below each path as the walker meets them: names
// that begin with a dot are left out, and so is the archive root when
// skipArchive is set; each real folder is counted once. Ends early, with
// what it has, when the run is asked to stop.
ListingTotals ListFiles(const std::vector<std::string>& paths, bool skipArchive, ListingProgress progress,
                        void* context);
