#include "options.h"

#include <cstring>

namespace {

const char kArchive[] = "--archive";
const size_t kArchiveLength = sizeof kArchive - 1;

// The folder named by "--archive DIR" or "--archive=DIR" at argv[*i], with *i
// moved past it; nullptr, with *error set, when none is named.
const char* ArchiveValue(int argc, char** argv, int* i, std::string* error) {
  const char* arg = argv[*i];
  const char* value = arg[kArchiveLength] == '=' ? arg + kArchiveLength + 1
                      : *i + 1 < argc            ? argv[++*i]
                                                 : "";
  if (value[0] != '\0') return value;
  *error = "option --archive needs a folder";
  return nullptr;
}

bool IsArchiveOption(const char* arg) {
  return std::strncmp(arg, kArchive, kArchiveLength) == 0 &&
         (arg[kArchiveLength] == '\0' || arg[kArchiveLength] == '=');
}

}  // namespace

bool ParseOptions(int argc, char** argv, CliOptions* options, std::string* error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
      options->paths.push_back(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      options->help = true;
    } else if (IsArchiveOption(arg)) {
      if (options->archive) {
        *error = "option --archive given twice";
        return false;
      }
      options->archive = ArchiveValue(argc, argv, &i, error);
      if (!options->archive) return false;
    } else {
      *error = std::string("unknown option ") + arg;
      return false;
    }
  }
  if (!options->help && options->paths.empty()) {
    *error = "no PATH given: name the photos or folders to file";
    return false;
  }
  return true;
}

const char* UsageText() {
  return "Usage: zorvane-file [--archive DIR] PATH...\n"
         "Files the JPEG photos at or below each PATH into a date-ordered archive,\n"
         "  DIR/YYYY/MM/DD/YYYYMMDD-HHMMSS-NN.jpg, by each photo's EXIF capture date.\n"
         "The archive is the folder \"photo\" beside this program unless --archive names one\n"
         "(made if missing; its parent must exist). Photos the archive already holds are\n"
         "not copied again; sources are only read. Ctrl+C stops after the file in progress.\n"
         "\n"
         "Exit status: 0 every photo with a usable date is in the archive;\n"
         "  1 some photo could not be filed; 2 usage error, nothing filed;\n"
         "  130 stopped by Ctrl+C.\n";
}
