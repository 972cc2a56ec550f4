// Lengths of time on the command line: a whole number and its unit,
// s, m, h, d or w ("90m", "30d"); a number alone is seconds.
#pragma once

#include <cstdint>
#include <string>

// False when text is not such a length (or too long to count in seconds).
bool ParseDuration(const char* text, int64_t* seconds);

// seconds as the largest unit that says it whole: "30d", "90m", "45s".
std::string DurationText(int64_t seconds);
