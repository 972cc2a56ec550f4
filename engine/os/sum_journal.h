// The sums' journals: each run records the sums of what it files into a
// day folder in a hidden file of its own there,
// ".zorvane-sums-<host>-<process>-<made>.sha256", which only it writes.
// The name says who writes it, as a temporary copy's does (copy_owner.h),
// so that another run can tell when it is done with.
#pragma once

#include <cstdint>
#include <string>

#include "os.h"

namespace os {

// A writer starts a new journal once its own is this old, so that no
// journal is written to long after its making: one made longer ago than
// kStaleCopyAgeSeconds is then certainly done with, whoever made it.
constexpr uint64_t kSumJournalLifeSeconds = 60 * 60;

std::string SumJournalName(const CopyOwner& owner);
// The writer a journal's name gives; false for any other name.
bool ReadSumJournalName(const char* name, CopyOwner* owner);

// The temporary name a small file's replacement (small_files.h) is written
// under, ".zorvane-sums-<host>-<process>-<made>-<n>.tmp": one of the
// copies' temporary names, so a killed replacement's leftover is cleaned
// with theirs, by its maker (RemoveStaleCopies), and apart from the
// copies' own.
std::string SumTempName(unsigned long counter);
// Who left a replacement's temporary name; false for any other name.
bool ReadSumTempName(const char* name, CopyOwner* owner);

// True when owner's journal takes no more lines, as of now: its writer
// is gone from this machine, or it was made longer ago than any writer
// keeps one.
bool SumJournalDone(const CopyOwner& owner);

}  // namespace os
