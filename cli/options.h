// The command line of zorvane-file: [--archive DIR] PATH...
#pragma once

#include <string>
#include <vector>

struct CliOptions {
  bool help = false;
  const char* archive = nullptr;  // nullptr: the folder "photo" beside the program
  std::vector<const char*> paths;
};

// Reads argv into options. False on a usage error, with a one-line message
// saying what is wrong in *error.
bool ParseOptions(int argc, char** argv, CliOptions* options, std::string* error);

// The usage text for --help, ending in a newline.
const char* UsageText();
