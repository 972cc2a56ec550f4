// What the engine keeps for the length of one drop: the folders walked and
// cleaned so far, the copies written but not yet durable, the names a dry
// run has planned, and the reports held back behind those copies.
#pragma once

#include <memory>

#include "filing_observer.h"
#include "os.h"

namespace drop_session {

bool DryRun();

// Sends a report to the observer at once, or, when it depends on copies
// that are not yet on disk, holds it back until they are.
void Report(const FilingReport& report, bool afterPendingCopies = false);

// How many written copies have failed to reach their archive name so far.
size_t FailedCopies();

// Tells the drop of a failed filing; a full or read-only archive stops
// later copies when the drop stops on it.
void NoteFailure(FilingReason reason);

// The reason that stopped this drop's copies, or kNone while they go on.
FilingReason CopiesStoppedBy();

// The reason for a write into the archive that failed with an error of kind.
FilingReason ArchiveFailureReason(os::ErrorKind kind);

// True the first time a folder is met in this drop.
bool FirstVisit(const os::FolderId& id);

// Whether a day folder has been made (and cleaned) in this drop already.
bool IsReady(const char* folder);
void MarkReady(const char* folder);

// The source that this drop has already copied or planned under dest
// (an archive name not yet on disk), or nullptr.
const char* PlannedSource(const char* dest);

// Takes a copy that has been written (job), or in a dry run only planned
// (nullptr), to be published under dest with the report of it, which says
// copied. A real copy is reported once durable, or as failed.
void Plan(const char* dest, const char* source, std::unique_ptr<os::CopyJob> job, const FilingReport& report);

}  // namespace drop_session
