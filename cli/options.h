// The command line of zorvane-file, in the usual GNU forms: long options
// (--archive DIR, --archive=DIR, or any unambiguous abbreviation), short
// options that may be bundled (-nq), options anywhere among the PATHs, and
// "--" to end them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Verbosity { kQuiet, kNormal, kVerbose };

struct CliOptions {
  bool help = false;
  bool version = false;
  bool dryRun = false;
  bool verify = false;
  bool windowRules = false;   // decide exactly as the window program does: JPEGs by their EXIF, first
  bool dateFromName = false;  // a file without a date inside takes its name's date and time
  bool safeToWipe = false;    // read only: is every file of each PATH held in the archive?
  bool dateFromFileTimes = false;  // a file nothing else dates takes its own times, where they can be
  bool keepUndated = false;        // what can't be dated is kept in the archive's undated area
  bool seal = false;          // check the archive as --verify does, and keep the sums of sound files without
  const char* recheckAfter = nullptr;  // --verify passes over files found sound within this age
  const char* timeLimit = nullptr;     // --verify stops once this long has passed
  int64_t recheckAfterSeconds = -1;    // the two above in seconds, -1 when not given
  int64_t timeLimitSeconds = -1;
  Verbosity verbosity = Verbosity::kNormal;
  const char* archive = nullptr;  // nullptr: the platform's default archive
  const char* report = nullptr;   // the JSON Lines report's file, if any
  const char* zone = nullptr;     // the IANA zone a movie's UTC time is named in when nothing nearer tells one
  std::vector<const char*> paths;
  // A camera clock's correction (clock_options.h): the values as given.
  const char* clockOffset = nullptr;     // "±[D ]HH:MM[:SS]"
  const char* clockCamera = nullptr;     // "MAKE MODEL" or "serial=NNN"
  const char* clockReference = nullptr;  // "FILE=YYYY-MM-DDTHH:MM:SS"
};

// Reads argv into options. False on a usage error, with a one-line message
// saying what is wrong in *error.
bool ParseOptions(int argc, char** argv, CliOptions* options, std::string* error);

// The usage text for --help, ending in a newline.
std::string UsageText();
