// The text of a day folder's sums, in the form `sha256sum -c` reads: one
// line a file, "<64 hex digits>  <name>\n" (a name holding a backslash or
// a line break is written escaped, with a backslash before the line, as
// sha256sum writes it). Text only: where the sums are kept and how they
// are kept whole is in sum_store.h.
#pragma once

#include <string>
#include <vector>

#include "sha256.h"

// One file's sum: its bare name in its day folder and its digest in
// lower-case hex.
struct SumLine {
  std::string name;
  std::string hex;
  bool operator==(const SumLine& other) const { return name == other.name && hex == other.hex; }
};

// What a manifest's text holds. Only whole lines are read: a last line
// without its line break was cut short while being written, and is not
// trusted. A line of another form (or a sum of another length) is kept
// apart, as it was, never taken for a sum.
struct ManifestText {
  std::vector<SumLine> sums;
  std::vector<std::string> foreign;  // whole lines that are not sums, as they were
  bool tornTail = false;             // a last line without its line break was left out
};

// The digest in lower-case hex.
std::string Sha256Hex(const os::Sha256Digest& digest);

ManifestText ParseManifest(const std::string& text);

// One sum's line, with its line break.
std::string FormatSumLine(const SumLine& line);

// The whole manifest: the sums by name, then the foreign lines as they
// were, so a line that was there is never lost.
std::string FormatManifest(const ManifestText& manifest);

// Adds to *into every sum of from whose name it has not got: the sum a
// name was given first stands (a file under an archive name never
// changes, and a sum recorded later for the same name is not the one it
// was filed with). Foreign lines are not taken: those of a journal are
// what a write cut short left, and have no place in what people check.
// Answers how many sums were added.
size_t MergeSums(const ManifestText& from, ManifestText* into);
