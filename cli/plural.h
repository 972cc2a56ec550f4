// Counts with their nouns: "1 photo", "2 photos".
#pragma once

#include <cstdint>
#include <string>

// n and the noun, with an "s" unless n is 1.
std::string Counted(uint64_t n, const char* noun);
