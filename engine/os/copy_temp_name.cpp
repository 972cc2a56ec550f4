// The copies' temporary names, the same on both sides.
#include <cstdio>
#include <cstring>

#include "os.h"

namespace os {
namespace {

constexpr char kTempPrefix[] = ".zorvane-";
constexpr char kTempSuffix[] = ".tmp";

}  // namespace

std::string CopyTempName(unsigned long process, unsigned long counter) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%lu-%lu%s", kTempPrefix, process, counter, kTempSuffix);
  return name;
}

std::string CopyTempPattern() { return std::string(kTempPrefix) + '*' + kTempSuffix; }

bool IsCopyTempName(const char* name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  const size_t suffix = sizeof kTempSuffix - 1;
  const size_t length = std::strlen(name);
  return length > prefix + suffix && std::strncmp(name, kTempPrefix, prefix) == 0 &&
         std::strcmp(name + length - suffix, kTempSuffix) == 0;
}

}  // namespace os
