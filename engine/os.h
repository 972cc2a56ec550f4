// The engine's one door to the operating system.
//
// Everything in engine/ that touches files, folders or the program's own
// path goes through these calls. os_win32.cpp implements them with the Win32
// calls the engine is specified against; os_posix.cpp with the nearest POSIX
// calls. Nothing else in engine/ includes a platform header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace os {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr bool kPathsIgnoreCase = true;  // the file system ignores letter case
#else
constexpr char kSeparator = '/';
constexpr bool kPathsIgnoreCase = false;
#endif

// True when byte c begins a double-byte character in the ANSI code page
// (never on POSIX, whose paths are taken as single bytes).
bool IsLeadByte(unsigned char c);

// Full path of the running program file into buf. False when the exact path
// cannot be had: it does not fit, or the ANSI code page cannot hold it.
bool GetProgramPath(char* buf, size_t size);

// Tests give each case a private archive by naming another program path;
// nullptr goes back to the real one.
void SetProgramPathForTesting(const char* path);

// True when a and b are the same text as the file system compares names:
// regardless of letter case where kPathsIgnoreCase, else byte for byte.
bool SamePath(const char* a, const char* b);

// True when a file or a folder exists at path.
bool PathExists(const char* path);

// True when a folder exists at path.
bool IsFolder(const char* path);

// Asks for one folder to be made; the outcome is not reported.
void CreateFolder(const char* path);

enum class CopyResult {
  kCopied,  // dest was created and holds the source's bytes
  kExists,  // something already stood at dest; nothing was touched
  kFailed,  // the copy failed; no partial file is left at dest
};

// Copies source to dest, never replacing anything that exists at dest.
CopyResult CopyNew(const char* source, const char* dest);

// The size of the file at path, in bytes. False when its status can't be had.
bool GetFileSize(const char* path, uint64_t* size);

// Opens path for reading without newline translation; nullptr on failure.
FILE* OpenRead(const char* path);

// A folder search with find-first/find-next semantics: Start begins it;
// each Next makes the next entry current (the first call, the first
// entry) and tells whether one more follows, so the entry that is current
// when it answers false is still valid: it is the last one.
class FolderSearch {
 public:
  FolderSearch();
  ~FolderSearch();
  FolderSearch(const FolderSearch&) = delete;
  FolderSearch& operator=(const FolderSearch&) = delete;

  // pattern is "<folder><separator>*.*". False when nothing can be listed.
  bool Start(const char* pattern);
  bool Next();
  // The bare name of the current entry, usable in an ANSI path: where the
  // code page can't hold the real name, its short form, and an entry with
  // neither is not listed. A name that begins with a dot keeps that dot in
  // any case, so dot-names can always be told apart.
  const char* Name() const;
  void Close();

 private:
  struct State;
  State* state_;
};

}  // namespace os
