// Words for what became of a file: for people (the per-file lines) and for
// programs (the report's tokens).
#pragma once

#include <string>

#include "filing_observer.h"

// "copied", "already-held", "passed-over", "failed".
const char* OutcomeToken(FilingOutcome outcome);

// Why a file was passed over or failed, in words, with the engine's detail
// (the date field, the system's message) behind a colon when it gives one,
// shown as VisibleText shows it.
std::string ReasonText(const FilingReport& report);

// One line for one file, without its newline: "copied       SRC -> ARCHIVE",
// "already held SRC = ARCHIVE", "passed over  SRC: REASON", and in a dry run
// "would copy" and "would fail" for what a real run would do. Paths are
// shown as VisibleText shows them.
std::string DecisionLine(const FilingReport& report, bool dryRun);
