/*
 * Formats counts for display; Counted builds on Grouped.
 */
#include "plural.h"

std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  // Signed, so short numbers end the loop at once; 1234567 gets commas at 4, then 1.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

std::string Counted(uint64_t n, const char* noun) { return Grouped(n) + ' ' + noun + (n == 1 ? "" : "s"); }

const char* IsOrAre(uint64_t n) { return n == 1 ? "is" : "are"; }
