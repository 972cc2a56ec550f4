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
#include <memory>
#include <string>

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

// True when a and b are the same text as the file system compares names:
// regardless of letter case where kPathsIgnoreCase, else byte for byte.
bool SamePath(const char* a, const char* b);

// True when path can be handed to this side's calls whole. The Win32 side's
// ANSI calls stop at MAX_PATH characters; the POSIX side takes a path of any
// length, resolving one of PATH_MAX bytes or more a folder at a time.
bool PathFits(const char* path);

// True when a file or a folder exists at path.
bool PathExists(const char* path);

// True when a folder exists at path.
bool IsFolder(const char* path);

// Makes one folder (its parent must exist). False, with the system's last
// error left for DescribeLastError and LastErrorKind, when it was not made.
bool CreateFolder(const char* path);

// How an open for reading went.
enum class OpenStatus {
  kOpened,
  kNotRegular,  // a FIFO, socket, device or folder: never read
  kUnreadable,  // missing, no rights, or held by a writer
};

// Opens a regular file for reading without newline translation, denying
// writers where the platform can. Never blocks: a FIFO or device is opened
// without waiting and then refused. nullptr on failure, with status (when
// given) telling why, and on kNotRegular found (when given) telling what
// stands there, in words: "FIFO", "socket", "character device", "block
// device", "folder", or on Windows "pipe" and the like.
FILE* OpenRead(const char* path, OpenStatus* status = nullptr, const char** found = nullptr);

// A source opened once, as OpenRead opens it, for everything the filing
// reads of it: its date, a comparison and its copy.
class SourceFile {
 public:
  SourceFile();
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // False, with status telling why and the system's last error left for
  // DescribeLastError, when it can't be opened for reading; on kNotRegular
  // found (when given) tells what stands there, as for OpenRead.
  bool Open(const char* path, OpenStatus* status, const char** found = nullptr);
  bool IsOpen() const;
  // Reads up to size bytes from offset into buffer, whatever was read
  // before: how many arrived (fewer only at the end or on a failure).
  size_t ReadAt(uint64_t offset, void* buffer, size_t size);
  // The size it had when it was opened.
  uint64_t Size() const;

 private:
  friend class CopyJob;
  struct State;
  std::unique_ptr<State> state_;
};

// The size of the file at path, in bytes. False when its status can't be had.
bool GetFileSize(const char* path, uint64_t* size);

// The system's message for the calling thread's last failed call, into buf.
void DescribeLastError(char* buf, size_t size);

// The kinds of failure that stop every later copy into the same archive.
enum class ErrorKind {
  kOther,
  kDiskFull,  // no space left (or the quota is used up)
  kReadOnly,  // the file system or medium takes no writes
};

// What kind of failure the calling thread's last failed call was.
ErrorKind LastErrorKind();

// Copies are written under a temporary dot-name in their day folder (or
// none, where the file system has unnamed files), ".zorvane-<process>-<n>.tmp":
// nothing reading the archive takes it for a photo, and a killed copy's
// leftover can be told from anything else.
std::string CopyTempName(unsigned long process, unsigned long counter);
// A search pattern, "<prefix>*<suffix>", that every temporary name matches.
std::string CopyTempPattern();
// True when name (a bare file name) is one of the copies' temporary names.
bool IsCopyTempName(const char* name);

enum class CopyResult {
  kCopied,         // done (for Publish: dest now names the whole copy)
  kExists,         // something already stood at dest; nothing was touched
  kSourceChanged,  // the source's size or write time moved during the copy
  kFailed,         // see Error()
};

// One copy into the archive, in three steps, so that no partial file ever
// stands under an archive name: Write copies the source into a file under a
// temporary name (or none) in the destination's folder; once SyncCopies has
// put it on disk, Publish gives it its archive name without replacing
// anything; a second SyncCopies makes that name durable (the Win32 side
// makes it durable as it gives it). A copy that is destroyed unpublished
// leaves nothing behind.
class CopyJob {
 public:
  CopyJob();
  ~CopyJob();
  CopyJob(const CopyJob&) = delete;
  CopyJob& operator=(const CopyJob&) = delete;

  // Copies source, as its size was when opened, into folder. Fails with
  // kSourceChanged when the source moved meanwhile.
  CopyResult Write(SourceFile& source, const char* folder);
  // The same for the source at path, opened for this copy alone.
  CopyResult Write(const char* source, const char* folder);
  // Names the written copy dest (in the folder given to Write); kExists when
  // the name is taken, which is left as it is. Where the name is given under
  // a lock on the folder, another run holding it is waited for until the
  // drop is told to stop; the copy then fails.
  CopyResult Publish(const char* dest);
  // The bytes written, for batching.
  uint64_t Size() const;
  // The system's message for the last failure, and its kind.
  const char* Error() const;
  ErrorKind ErrorKindOf() const;

  // The flush reaches each copy's handles.
  friend bool SyncCopies(CopyJob* const* jobs, size_t count);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// How many handles the copies in flight may hold at once (the copies not yet
// named, and the day folders they are written into), so that the filing
// never runs the process out of them. Worked out on the first call, from the
// process's limit (raised first as far as the system lets it), less what the
// process holds already and a margin for the files it opens for a moment.
size_t CopyHandleBudget();

// How many handles the copies in flight hold now. A copy holds one until it
// is named; copies written into one day folder share one handle on it where
// the name is put on disk through the folder (POSIX).
size_t CopyHandlesInUse();

// Puts every copy written (and, after Publish, every name given) on disk.
// False when the system reports that it could not.
bool SyncCopies(CopyJob* const* jobs, size_t count);

// Removes what copies that were killed part-way left under temporary names
// in folder, never a temporary file that a running copy still writes.
void RemoveStaleCopies(const char* folder);

// Identifies a folder across the names that lead to it (links, junctions).
struct FolderId {
  uint64_t volume;
  uint64_t index;
  bool operator<(const FolderId& other) const {
    return volume != other.volume ? volume < other.volume : index < other.index;
  }
};
bool GetFolderId(const char* path, FolderId* id);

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

  // pattern is "<folder><separator>*.*". False when nothing is listed;
  // Failed() then tells whether that is because the folder could not be
  // listed (it is missing, or no rights) rather than because it is empty.
  bool Start(const char* pattern);
  // True when the listing broke off, at Start or part-way; Error() then
  // holds the system's message, taken when it did.
  bool Failed() const;
  const char* Error() const;
  bool Next();
  // The bare name of the current entry, usable in an ANSI path: where the
  // code page can't hold the real name, its short form, and an entry with
  // neither is not listed. A name that begins with a dot keeps that dot in
  // any case, so dot-names can always be told apart.
  const char* Name() const;
  void Close();

 private:
  // Records the listing's failure with the system's message for it.
  void Fail();

  struct State;
  std::unique_ptr<State> state_;
  bool failed_;
  std::string error_;
};

}  // namespace os
