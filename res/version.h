// The product's version, set here and nowhere else: the version record and
// the About box take it from here, and the build (cmake/version.cmake) for
// zorvane-file --version and the release archive's name.
#pragma once

#define ZORVANE_VERSION_MAJOR 1
#define ZORVANE_VERSION_MINOR 0
#define ZORVANE_VERSION_PATCH 0
#define ZORVANE_VERSION_BUILD 1

#define ZORVANE_VERSION_NUMBERS ZORVANE_VERSION_MAJOR, ZORVANE_VERSION_MINOR, ZORVANE_VERSION_PATCH, ZORVANE_VERSION_BUILD
#define ZORVANE_STRINGIZE_(x) #x
#define ZORVANE_STRINGIZE(x) ZORVANE_STRINGIZE_(x)
// "1.0.0.1", as adjacent literals that the resource compiler joins: the
// version record's texts.
#define ZORVANE_VERSION_TEXT                                                                     \
  ZORVANE_STRINGIZE(ZORVANE_VERSION_MAJOR) "." ZORVANE_STRINGIZE(ZORVANE_VERSION_MINOR) "." \
  ZORVANE_STRINGIZE(ZORVANE_VERSION_PATCH) "." ZORVANE_STRINGIZE(ZORVANE_VERSION_BUILD)
// "1.0": the major and minor numbers only, as the About box shows them.
#define ZORVANE_VERSION_SHORT_TEXT \
  ZORVANE_STRINGIZE(ZORVANE_VERSION_MAJOR) "." ZORVANE_STRINGIZE(ZORVANE_VERSION_MINOR)
