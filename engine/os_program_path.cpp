/*
 * Keeps a process-wide program path set through SetProgramPathForTesting, which GetProgramPath
 * asks for before working out the real one.
 */
#include "os_program_path.h"

#include <cstring>
#include <string>

#include "os.h"
#include "os_testing.h"

namespace os {
namespace {

std::string g_programPathOverride;
// Separate from the text, so an empty path still counts as an override.
bool g_programPathOverridden = false;

}  // namespace

void SetProgramPathForTesting(const char* path) {
  g_programPathOverridden = path != nullptr;
  g_programPathOverride = path ? path : "";
}

bool TestProgramPath(char* buf, size_t size, bool* fits) {
  if (!g_programPathOverridden) return false;
  *fits = g_programPathOverride.size() < size;
  // The terminator is copied too: a 10-character path needs size 11.
  if (*fits) std::memcpy(buf, g_programPathOverride.c_str(), g_programPathOverride.size() + 1);
  // True even when nothing was copied, so the caller doesn't fall back to the real path.
  return true;
}

}  // namespace os
