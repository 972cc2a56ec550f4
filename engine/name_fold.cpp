/*
 * Lowercases the ASCII letters of names without changing their length, so FoldedStem can cut the
 * folded copy at the extension's offset in the original name.
 */
#include "name_fold.h"

#include "ansi_path.h"
#include "os.h"

std::string FoldedName(const char* name) {
  std::string folded;
  for (const char* p = name; *p; ++p) {
    if (os::IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') {
      folded += p[0];
      folded += p[1];
      ++p;
      continue;
    }
    folded += *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
  }
  return folded;
}

std::string FoldedStem(const char* name) {
  const std::string folded = FoldedName(name);
  return folded.substr(0, static_cast<size_t>(ansi_path::Extension(name) - name));
}
