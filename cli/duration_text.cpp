/*
 * Converts lengths of time between text and seconds, both ways through one table of units, so that
 * what DurationText prints for 0 up to kLongest, ParseDuration reads back as the same number.
 */
#include "duration_text.h"

#include <cctype>

namespace {

struct Unit {
  char letter;
  int64_t seconds;
};

// Largest first, as DurationText takes the first unit that divides evenly: 1209600 gives 2w, and
// 5400 gives 90m.
constexpr Unit kUnits[] = {{'w', 7 * 86400}, {'d', 86400}, {'h', 3600}, {'m', 60}, {'s', 1}};

// Far beyond any archive's age, and well within 64 bits once multiplied.
constexpr int64_t kLongest = int64_t{1000} * 366 * 86400;

}  // namespace

bool ParseDuration(const char* text, int64_t* seconds) {
  int64_t number = 0;
  const char* c = text;
  if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  for (; std::isdigit(static_cast<unsigned char>(*c)); ++c) {
    number = number * 10 + (*c - '0');
    if (number > kLongest) return false;
  }
  int64_t scale = 1;
  if (*c) {
    scale = 0;
    for (const Unit& unit : kUnits) {
      if (std::tolower(static_cast<unsigned char>(*c)) == unit.letter) scale = unit.seconds;
    }
    // Nothing may follow the letter: 90min fails at the i.
    if (scale == 0 || c[1] != '\0') return false;
  }
  if (number * scale > kLongest) return false;
  *seconds = number * scale;
  return true;
}

std::string DurationText(int64_t seconds) {
  for (const Unit& unit : kUnits) {
    if (seconds >= unit.seconds && seconds % unit.seconds == 0) return std::to_string(seconds / unit.seconds) + unit.letter;
  }
  return std::to_string(seconds) + "s";
}
