// Filing (or, with --dry-run, deciding) every PATH of the command line.
#pragma once

#include "options.h"

// Walks and files the options' paths through the engine, printing what the
// options ask for; returns the exit status.
int RunFiling(const CliOptions& options);
