/*
 * Changes one test setting per call by reading the current set, altering a field and storing the
 * whole set again, and runs a copy's write step from a source path.
 */
#include "seam_settings.h"

namespace testing_support {
namespace {

template <class Change>
void ChangeTestSettings(Change change) {
  os::TestSettings settings = os::CurrentTestSettings();
  change(settings);
  os::SetTestSettings(settings);
}

}  // namespace

void UseProgramPath(const std::string& path) {
  ChangeTestSettings([&](os::TestSettings& s) { s.programPath = path; });
}

void UseNamedTempFilesOnly(bool namedOnly) {
  ChangeTestSettings([&](os::TestSettings& s) { s.namedTempFilesOnly = namedOnly; });
}

void UseNameReservationsOnly(bool reserveOnly) {
  ChangeTestSettings([&](os::TestSettings& s) { s.nameReservationsOnly = reserveOnly; });
}

void UseShortNames(bool use) {
  ChangeTestSettings([&](os::TestSettings& s) { s.shortNames = use; });
}

void UseHostName(const char* host) {
  // A null pointer must become "" here, since a std::string cannot be assigned from null.
  ChangeTestSettings([&](os::TestSettings& s) { s.hostName = host ? host : ""; });
}

bool WriteCopyOf(os::CopyJob& job, const char* source, const char* folder, os::Error* error) {
  os::SourceFile file;
  os::Error opened;
  if (!file.Open(source, nullptr, &opened)) {
    // Keeps the kind and reason of the failed open under this step's own message. The source is
    // open only until this function returns.
    if (error) *error = os::Error(opened.kind(), "cannot open the source", opened.reason());
    return false;
  }
  return job.Write(file, folder, error);
}

}  // namespace testing_support
