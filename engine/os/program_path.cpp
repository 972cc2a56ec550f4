/*
 * Keeps a program path set by a test and copies it out on request; the separate flag lets an empty
 * path count as set.
 */
#include "program_path.h"

#include <cstring>
#include <string>

#include "os.h"
#include "os_testing.h"

namespace os {
namespace {

std::string programPathOverride;
bool programPathOverridden = false;

}  // namespace

void SetProgramPathForTesting(const char* path) {
  programPathOverridden = path != nullptr;
  programPathOverride = path ? path : "";
}

bool TestProgramPath(char* buf, size_t size, bool* fits) {
  if (!programPathOverridden) return false;
  *fits = programPathOverride.size() < size;
  // Strictly less than size, so the terminating null fits too.
  if (*fits) std::memcpy(buf, programPathOverride.c_str(), programPathOverride.size() + 1);
  return true;
}

}  // namespace os
