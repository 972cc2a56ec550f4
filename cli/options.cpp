/*
 * Reads the command line into a CliOptions and refuses options that do not go together; the help
 * text stands at the end. ParseOptions walks the arguments once and hands long names to ParseLong
 * and bundled letters to ParseShort. Both look the option up in kOptions, fetch a value through
 * TakeValue and store the result through Apply. CheckCombination judges the whole only after the
 * last argument, so a conflict is found in whichever order the options came. The first failure
 * leaves its message in *error and ends the parse. Values and paths are kept as pointers into
 * argv, whose strings must outlive the options.
 */
#include "options.h"

#include <cstring>

#include "clock_options.h"
#include "console.h"
#include "duration_text.h"

namespace {

// Ties a row of kOptions to its case in Apply. A new option needs an id here, a row, a case in
// that switch, and its lines in UsageText.
enum class OptionId { kArchive, kReport, kZone, kDryRun, kVerify, kWindowRules, kDateFromName, kSafeToWipe, kSeal, kRecheckAfter,
                      kTimeLimit, kQuiet, kVerbose, kHelp, kVersion, kDateFromFileTimes, kKeepUndated, kClockOffset, kClockCamera,
                      kClockReference };

// valueName does two jobs: nullptr marks a switch, and any other text completes the message for a
// missing value, as in "option --archive needs a folder".
struct OptionEntry {
  const char* name;       // the long name, without "--"
  char letter;            // the short form, or 0
  const char* valueName;  // what its value is, or nullptr for a switch
  OptionId id;
};

// The rows with a value name must be the ones whose case in Apply sets slot. A switch given a
// value name would take the next argument and drop it; a slot option without one would be stored
// as nullptr and so count as not given.
const OptionEntry kOptions[] = {
    {"archive", 0, "a folder", OptionId::kArchive},
    {"report", 0, "a file", OptionId::kReport},
    {"dry-run", 'n', nullptr, OptionId::kDryRun},
    {"verify", 0, nullptr, OptionId::kVerify},
    {"window-rules", 0, nullptr, OptionId::kWindowRules},
    {"date-from-name", 0, nullptr, OptionId::kDateFromName},
    {"safe-to-wipe", 0, nullptr, OptionId::kSafeToWipe},
    {"zone", 0, "a zone name", OptionId::kZone},
    {"seal", 0, nullptr, OptionId::kSeal},
    {"recheck-after", 0, "an age", OptionId::kRecheckAfter},
    {"time-limit", 0, "a length of time", OptionId::kTimeLimit},
    {"quiet", 'q', nullptr, OptionId::kQuiet},
    {"verbose", 'v', nullptr, OptionId::kVerbose},
    {"help", 'h', nullptr, OptionId::kHelp},
    {"version", 0, nullptr, OptionId::kVersion},
    {"date-from-file-times", 0, nullptr, OptionId::kDateFromFileTimes},
    {"keep-undated", 0, nullptr, OptionId::kKeepUndated},
    {"clock-offset", 0, "a span", OptionId::kClockOffset},
    {"clock-camera", 0, "a camera", OptionId::kClockCamera},
    {"clock-reference", 0, "FILE=TIME", OptionId::kClockReference},
};

// The option that a long name (the text after "--", up to any '=') names:
// the exact name, or else the one name it is an abbreviation of.
const OptionEntry* FindLong(const std::string& given, std::string* error) {
  // Holds the latest match, so it is the answer only when matches ends at 1. For "ver" the loop
  // finds verify, verbose and version and the message lists all three; "veri" leaves verify alone.
  const OptionEntry* only = nullptr;
  std::string candidates;
  int matches = 0;
  for (const OptionEntry& option : kOptions) {
    // An exact name wins at once, so it stays usable even if another option's name begins with it.
    if (given == option.name) return &option;
    // Only the length of what was given is compared. An empty name, as in "--=x", therefore
    // matches every row and is reported as ambiguous, not as unknown.
    if (std::strncmp(option.name, given.c_str(), given.size()) == 0) {
      candidates += (matches++ ? ", --" : "--") + std::string(option.name);
      only = &option;
    }
  }
  if (matches == 1) return only;
  *error = matches == 0 ? "unknown option --" + given
                        : "option --" + given + " is ambiguous (" + candidates + ")";
  return nullptr;
}

// Rows without a short form hold 0, so letter must not be 0, or the first of them would be
// returned. ParseShort keeps to this: its loop ends at the terminator.
const OptionEntry* FindShort(char letter) {
  for (const OptionEntry& option : kOptions) {
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

// Switches are set on the spot, while options with a value only choose their slot, so that the
// test for a second use and the store are written once. A switch may be repeated; only a value
// given twice makes this return false.
bool Apply(const OptionEntry& option, const char* value, CliOptions* options, std::string* error) {
  const char** slot = nullptr;
  switch (option.id) {
    case OptionId::kArchive: slot = &options->archive; break;
    case OptionId::kReport: slot = &options->report; break;
    case OptionId::kZone: slot = &options->zone; break;
    case OptionId::kDryRun: options->dryRun = true; break;
    case OptionId::kVerify: options->verify = true; break;
    case OptionId::kWindowRules: options->windowRules = true; break;
    case OptionId::kDateFromName: options->dateFromName = true; break;
    case OptionId::kSafeToWipe: options->safeToWipe = true; break;
    case OptionId::kSeal: options->seal = true; break;
    case OptionId::kRecheckAfter: slot = &options->recheckAfter; break;
    case OptionId::kTimeLimit: slot = &options->timeLimit; break;
    // Quiet and verbose share one field, so the later one on the command line wins: -q -v ends as
    // verbose.
    case OptionId::kQuiet: options->verbosity = Verbosity::kQuiet; break;
    case OptionId::kVerbose: options->verbosity = Verbosity::kVerbose; break;
    case OptionId::kHelp: options->help = true; break;
    case OptionId::kVersion: options->version = true; break;
    case OptionId::kDateFromFileTimes: options->dateFromFileTimes = true; break;
    case OptionId::kKeepUndated: options->keepUndated = true; break;
    case OptionId::kClockOffset: slot = &options->clockOffset; break;
    case OptionId::kClockCamera: slot = &options->clockCamera; break;
    case OptionId::kClockReference: slot = &options->clockReference; break;
  }
  if (!slot) return true;
  // A filled slot means the option came before, which relies on the slots starting out null. The
  // same value given again is refused too, and the message has the full name even where an
  // abbreviation was typed.
  if (*slot) {
    *error = std::string("option --") + option.name + " given twice";
    return false;
  }
  *slot = value;
  return true;
}

// The value of an option that takes one: the text behind '=' or the next
// argument, with *i moved past it. nullptr, with *error set, when none.
const char* TakeValue(const OptionEntry& option, const char* attached, int argc, char** argv, int* i,
                      std::string* error) {
  // An attached value is used even when empty, so "--archive=" fails below and does not take the
  // next argument. The next argument is taken whatever it looks like: "--report -" needs that, but
  // "--archive --verify" makes "--verify" the folder. With nothing left, the empty string leads to
  // the same message.
  const char* value = attached ? attached : *i + 1 < argc ? argv[++*i] : "";
  if (value[0] != '\0') return value;
  *error = std::string("option --") + option.name + " needs " + option.valueName;
  return nullptr;
}

bool ParseLong(const char* arg, int argc, char** argv, int* i, CliOptions* options, std::string* error) {
  // The first '=' ends the name and any later one belongs to the value:
  // "clock-reference=FILE=TIME" gives the name clock-reference and the value FILE=TIME.
  const char* equals = std::strchr(arg, '=');
  std::string name = equals ? std::string(arg, equals - arg) : std::string(arg);
  const OptionEntry* option = FindLong(name, error);
  if (!option) return false;
  const char* value = nullptr;
  if (option->valueName) {
    // Behind a trailing '=' the pointer leads to an empty string, not nullptr; that is how
    // TakeValue tells an empty value from one not attached.
    value = TakeValue(*option, equals ? equals + 1 : nullptr, argc, argv, i, error);
    if (!value) return false;
  } else if (equals) {
    *error = std::string("option --") + option->name + " takes no value";
    return false;
  }
  return Apply(*option, value, options, error);
}

// Letters take effect one by one: -nq sets the dry run, then quiet. In -nx the dry run is already
// set when x is refused, so the options mean something only once ParseOptions has returned true.
bool ParseShort(const char* letters, int argc, char** argv, int* i, CliOptions* options, std::string* error) {
  for (const char* c = letters; *c; ++c) {
    const OptionEntry* option = FindShort(*c);
    if (!option) {
      *error = std::string("unknown option -") + *c;
      return false;
    }
    const char* value = nullptr;
    if (option->valueName) {
      // The rest of the bundle, or the next argument, is its value.
      value = TakeValue(*option, c[1] ? c + 1 : nullptr, argc, argv, i, error);
      if (!value) return false;
      // Returns out of the loop, as the value has used up the rest of the bundle.
      return Apply(*option, value, options, error);
    }
    if (!Apply(*option, value, options, error)) return false;
  }
  return true;
}

// The camera alone counts as well, so that CheckClockOptions gets to refuse it for want of a
// correction.
bool ClockGiven(const CliOptions& options) {
  return options.clockOffset || options.clockCamera || options.clockReference;
}

// The clock options' values and how they combine; the reference photo is
// read only once the run starts (clock_options.h).
bool CheckClockOptions(const CliOptions& options, std::string* error) {
  if (!ClockGiven(options)) return true;
  if (options.windowRules) {
    *error = "--window-rules dates photos by DateTimeOriginal as it stands: no clock correction";
  } else if (options.clockOffset && options.clockReference) {
    *error = "--clock-offset and --clock-reference both give the correction: give one";
  } else if (!options.clockOffset && !options.clockReference) {
    *error = "--clock-camera names the camera of a correction: give --clock-offset or --clock-reference too";
  } else {
    // Parsed only so that a bad value is told before any work starts. The result is dropped here,
    // and RunFiling reads the correction again for its own use.
    ClockCorrection correction;
    return ParseClockOptions(options, &correction, error);
  }
  return false;
}

// --recheck-after and --time-limit: a scrub, which --verify alone runs.
bool CheckScrub(CliOptions* options, std::string* error) {
  // The conditions below also do the parsing: ParseDuration fills recheckAfterSeconds and
  // timeLimitSeconds as they are tested, 30d giving 2592000 and 2h giving 7200. An age of 0
  // passes, a time limit of 0 does not. A malformed time limit is told before the lack of
  // --recheck-after.
  if (!options->recheckAfter && !options->timeLimit) return true;
  if (!options->verify || options->seal) {
    *error = "--recheck-after and --time-limit are for --verify";
  } else if (options->recheckAfter && !ParseDuration(options->recheckAfter, &options->recheckAfterSeconds)) {
    *error = "--recheck-after takes an age such as 30d (a number, then s, m, h, d or w)";
  } else if (options->timeLimit && (!ParseDuration(options->timeLimit, &options->timeLimitSeconds) ||
                                    options->timeLimitSeconds == 0)) {
    *error = "--time-limit takes a length of time such as 2h (a number above 0, then s, m, h, d or w)";
  } else if (!options->recheckAfter) {
    *error = "--time-limit needs --recheck-after AGE, by which the next run knows what it need not read again";
  }
  // Empty means that no rule above was broken. This holds because ParseOptions clears *error first
  // and each earlier failure returns at once.
  return error->empty();
}

// The rules are tried in order and the first one broken gives the message. given and options are
// the same object: CheckScrub needs to write to it, the other rules only read.
bool CheckCombination(CliOptions* given, std::string* error) {
  const CliOptions& options = *given;
  // Help and version are let through before any rule, so they work beside options that conflict or
  // without a PATH. An unknown option still fails earlier, while the arguments are parsed.
  if (options.help || options.version) return true;
  // Ahead of the split between checking and filing, because it has to refuse the scrub options in
  // a filing run too.
  if (!CheckScrub(given, error)) return false;
  if (options.verify || options.seal) {
    // Giving both --verify and --seal is accepted; the messages then speak of --seal.
    const std::string mode = options.seal ? "--seal" : "--verify";
    if (options.safeToWipe) *error = "--safe-to-wipe checks PATHs against the archive, " + mode + " the archive alone: give one";
    else if (!options.paths.empty()) *error = mode + " checks the archive and takes no PATH";
    else if (options.dryRun && options.seal) *error = "--seal and --dry-run cannot be combined: --verify checks without writing";
    else if (options.dryRun) *error = "--verify and --dry-run cannot be combined: --verify never writes";
    else if (options.report) *error = "--report is for filing, not for " + mode;
    else if (options.windowRules || options.dateFromName) *error = "--window-rules and --date-from-name are for filing, not for " + mode;
    else if (options.dateFromFileTimes || options.keepUndated) {
      *error = "--date-from-file-times and --keep-undated are for filing, not for " + mode;
    }
    else if (options.zone) *error = "--zone is for filing, not for " + mode;
    else if (ClockGiven(options)) *error = mode + " reads the corrections the archive recorded: the --clock options are for filing";
    // A check of the archive is settled here, so the rules below see only runs that take PATHs:
    // filing, a dry run or --safe-to-wipe.
    return error->empty();
  }
  if (options.windowRules && (options.dateFromFileTimes || options.keepUndated)) {
    *error = "--date-from-file-times and --keep-undated cannot be combined with --window-rules: the window files "
             "dated JPEGs alone";
    return false;
  }
  // This also refuses the clock options beside --window-rules, and does so before their values are
  // looked at.
  if (!CheckClockOptions(options, error)) return false;
  if (options.windowRules && options.dateFromName) {
    *error = "--date-from-name cannot be combined with --window-rules: the window dates photos by their EXIF alone";
    return false;
  }
  if (options.windowRules && options.zone) {
    *error = "--zone cannot be combined with --window-rules: the window files JPEGs by their own clock's time";
    return false;
  }
  if (options.safeToWipe && options.windowRules) {
    *error = "--safe-to-wipe asks after every kind zorvane-file files; --window-rules files JPEGs alone";
    return false;
  }
  // Asked last, so that a conflict between options is told before a missing PATH. --safe-to-wipe
  // with --dry-run gets this far: RunFiling treats either as a dry run.
  if (options.paths.empty()) {
    *error = options.safeToWipe ? "no PATH given: name the card or folders to check"
                                : "no PATH given: name the photos or folders to file";
  }
  return error->empty();
}

}  // namespace

bool ParseOptions(int argc, char** argv, CliOptions* options, std::string* error) {
  // The checks at the end take an empty *error as success, so text left from an earlier use would
  // make a good command line fail.
  error->clear();
  bool optionsEnded = false;
  // i is passed on by address, and TakeValue moves it when it takes the next argument. With
  // "--archive A B", i goes from 1 to 2 inside ParseLong and the loop goes on at B, so A is not
  // read as a path.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" and an empty argument count as paths, and so does everything after "--", which
    // lets a name such as "-x.jpg" be given. Paths and options may otherwise come in any order.
    if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
      options->paths.push_back(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (arg[1] == '-') {
      if (!ParseLong(arg + 2, argc, argv, &i, options, error)) return false;
    } else if (!ParseShort(arg + 1, argc, argv, &i, options, error)) {
      return false;
    }
  }
  return CheckCombination(options, error);
}

// The first literal is made a std::string because two plain character arrays can't be joined with
// +. The two console constants bring in the wording that depends on the platform, and the first
// follows the words on the default folder, whose trailing space has to stay. Nothing here is drawn
// from kOptions, so names and short letters must be kept in step by hand.
std::string UsageText() {
  return std::string(
             "Usage: zorvane-file [OPTION]... PATH...\n"
             "  or:  zorvane-file --verify [--archive DIR]\n"
             "  or:  zorvane-file --seal [--archive DIR]\n"
             "  or:  zorvane-file --safe-to-wipe [--archive DIR] PATH...\n"
             "Files the photos and videos at or below each PATH into a date-ordered\n"
             "  archive, DIR/YYYY/MM/DD/YYYYMMDD-HHMMSS-NN.ext, by each file's capture date:\n"
             "  JPEG (.jpg), HEIF (.heic, .avif), PNG, TIFF and TIFF-based RAW, CR3, and\n"
             "  MP4/MOV video, each under its kind's own extension.\n"
             "Photos the archive already holds are not copied again; sources are only\n"
             "read and archive files are never replaced. Ctrl+C stops after the file in\n"
             "progress.\n"
             "\n"
             "      --archive DIR  the archive folder (made if missing; its parent must\n"
             "                     exist); by default \"photo\" ") +
         console::kDefaultArchiveHelp +
         "\n"
         "  -n, --dry-run      decide as a real run would, print each decision, and\n"
         "                     write nothing at all: no folder, no file\n"
         "      --date-from-name  a file that holds no usable date takes the date and\n"
         "                     time its name holds (IMG_20200827_231612.jpg, macOS's\n"
         "                     \"Screenshot 2021-05-01 at 10.11.12\"), a day alone at\n"
         "                     00:00:00 (IMG-20191006-WA0002.jpg), else its folder's\n"
         "                     day (2019-07-14 Holiday); never the file's\n"
         "                     modification time\n"
         "      --date-from-file-times  a file that nothing else dates, its name\n"
         "                     included, takes the earlier of its modification and\n"
         "                     birth times, unless that is FAT's epoch (1980-01-01),\n"
         "                     still to come, or before its kind existed\n"
         "      --keep-undated keep each file that can't be dated (and files of no\n"
         "                     kind filed) in DIR/undated/, below the path it had\n"
         "                     under the PATH given, never replacing a name\n"
         "      --zone ZONE    name a video whose movie header holds UTC, and which\n"
         "                     neither records its own offset nor has photos that\n"
         "                     do within 6 hours in its folder, in the IANA zone\n"
         "                     ZONE (Asia/Tokyo) rather than this machine's\n"
         "      --window-rules decide exactly as the window program does: only .jpg\n"
         "                     and .jpeg names, EXIF segment first, DateTimeOriginal\n"
         "      --safe-to-wipe tell, reading only, whether every file at or below each\n"
         "                     PATH is in the archive with the same bytes; lists\n"
         "                     every one that is not (only files devices and systems\n"
         "                     write for themselves pass), and exits 0 only when all\n"
         "                     of it is\n"
         "      --report FILE  write one JSON object per line to FILE (- for standard\n"
         "                     output) for every file met: path, outcome, archive\n"
         "                     name, reason, what was found, kind, date source\n"
         "      --verify       check the archive, reading only: date folders only,\n"
         "                     names of the archive's form after each file's own\n"
         "                     date (its EXIF date, a video's creation date), no\n"
         "                     empty, cut-short or malformed file, no two files of\n"
         "                     one second with the same bytes, no temporary file left\n"
         "      --clock-offset=+HH:MM  a camera clock set wrong: name its photos and\n"
         "                     videos by the time inside them moved by -[D ]HH:MM[:SS]\n"
         "                     or +[D ]HH:MM[:SS] (+01:00, -0 00:30:15, +1 02:00);\n"
         "                     recorded beside the sums, no file changes\n"
         "      --clock-camera=CAMERA  only that camera's: \"MAKE MODEL\" (or the model)\n"
         "                     as its EXIF names it, or serial=NNN\n"
         "      --clock-reference=FILE=YYYY-MM-DDTHH:MM:SS  the correction of FILE's\n"
         "                     camera: the true time FILE was taken less its clock's\n"
         "                     time for it\n"
         "      --recheck-after AGE  with --verify: pass over files found sound within\n"
         "                     AGE (30d; s, m, h, d, w), remembering each check\n"
         "      --time-limit DURATION  with --recheck-after: stop once DURATION has\n"
         "                     passed; the same command goes on from there\n"
         "      --seal         check as --verify does, and keep the missing sums of\n"
         "                     sound files (an archive of the window program, or one\n"
         "                     filed before sums); changes no photo\n"
         "  -q, --quiet        print the summary only (and errors)\n"
         "  -v, --verbose      print one line for every file\n"
         "  -h, --help         show this help and exit\n"
         "      --version      show the version and exit\n"
         "\n"
         "Exit status: 0 every photo and video with a usable date is in the archive\n"
         "  (with --verify: the archive is sound; with --safe-to-wipe: every photo\n"
         "  and video of each PATH is); 1 some file could not be filed (with --verify:\n"
         "  a problem was found; with --safe-to-wipe: some file is not held);\n"
         "  a --verify stopped by --time-limit exits 0 when it found no problem;\n"
         "  2 usage error, nothing done; 130 stopped by Ctrl+C (143 by SIGTERM).\n"
         "\n"
         "The manual tells more: " +
         console::kManualHelp + ".\n";
}
