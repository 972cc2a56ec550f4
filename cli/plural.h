// Counts as people read them: "1,234", "1 photo", "2,000 photos".
#pragma once

#include <cstdint>
#include <string>

// n with its digits in groups of three: 1234567 -> "1,234,567".
std::string Grouped(uint64_t n);

// n, grouped, and the noun, with an "s" unless n is 1.
std::string Counted(uint64_t n, const char* noun);

// The verb after a count of n: "is" for 1, "are" for any other n.
const char* IsOrAre(uint64_t n);
