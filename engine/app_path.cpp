#include "app_path.h"

#include <cstring>

#include "ansi_path.h"
#include "os.h"

bool MakeAppPath(const char* relativePath, char (&joined)[kPathBufferSize]) {
  joined[0] = '\0';
  char program[kPathBufferSize];
  if (!os::GetProgramPath(program, sizeof program)) return false;

  // The folder ends at the last real separator: a double-byte character's
  // trail byte may equal '\\' and is no separator. Windows also takes '/'.
  const char* cut = ansi_path::FindLast(program, os::kSeparator);
  if (!cut) cut = ansi_path::FindLast(program, '/');
  size_t folderLength = cut ? static_cast<size_t>(cut - program) + 1 : 0;

  size_t relativeLength = std::strlen(relativePath);
  if (folderLength + relativeLength >= kPathBufferSize) return false;
  std::memcpy(joined, program, folderLength);
  std::memcpy(joined + folderLength, relativePath, relativeLength + 1);
  return true;
}

bool EnsureFolderAt(const char* path) {
  if (!os::PathExists(path)) {
    os::CreateFolder(path);
    return true;
  }
  return os::IsFolder(path);
}

bool EnsureFolder(const char* relativePath) {
  char path[kPathBufferSize];
  return MakeAppPath(relativePath, path) && EnsureFolderAt(path);
}
