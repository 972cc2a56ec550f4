// The engine's one door to the operating system.
//
// Everything in engine/ that touches files, folders or the program's own
// path goes through these calls. win32/ implements them with the Win32 calls
// the engine is specified against; posix/ with the nearest POSIX calls, file
// for file under the same names. Nothing else in engine/ includes a platform
// header.
//
// One return style: a call that can fail answers true when it did what it
// says, and false when it did not, having filled *error (when given) at the
// line where it failed; what it finds comes back through its other
// out-parameters. A call that only asks (PathExists, IsFolder, ...) answers
// false as well when the answer can't be had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace os {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr bool kPathsIgnoreCase = true;  // the file system ignores letter case
// A copy's name is put on disk through the copy's own handle, which keeps
// everyone else out of it until then: a batch's names are flushed as soon
// as they are all given, not with the next batch's copies.
constexpr bool kNamesFlushedByTheirCopies = true;
#else
constexpr char kSeparator = '/';
constexpr bool kPathsIgnoreCase = false;
constexpr bool kNamesFlushedByTheirCopies = false;
#endif

// What kind of failure a call met: what callers act on beyond its words.
enum class ErrorKind {
  kNone,           // no failure
  kOther,
  kDiskFull,       // no space left (or the quota is used up)
  kReadOnly,       // the file system or medium takes no writes
  kExists,         // the name is taken; what stands there was left as it was
  kNotRegular,     // a FIFO, socket, device or folder, never read
  kSourceChanged,  // the source's size or write time moved during a copy
  kCopyTaken,      // another run removed the copy as a leftover: it is to be written anew
};

// A failure, built where the failing call was made: its kind, what was
// being done (the call and its path, "cannot make the folder /a/2013") and
// the system's words for why ("Read-only file system"; for kNotRegular what
// stands there: "FIFO", "socket", "character device", "block device",
// "folder", or on Windows "pipe" and the like).
class Error {
 public:
  Error() = default;
  Error(ErrorKind kind, std::string context, std::string reason)
      : kind_(kind), context_(std::move(context)), reason_(std::move(reason)) {}

  bool ok() const { return kind_ == ErrorKind::kNone; }
  ErrorKind kind() const { return kind_; }
  const std::string& context() const { return context_; }
  const std::string& reason() const { return reason_; }
  // "context: reason", or the context alone when there is no reason.
  std::string Message() const { return reason_.empty() ? context_ : context_ + ": " + reason_; }

 private:
  ErrorKind kind_ = ErrorKind::kNone;
  std::string context_;
  std::string reason_;
};

// Fills *error (when given) with failure, and answers false: a failing
// call of the seam ends with `return Fail(error, ...)`, at the line that
// failed.
inline bool Fail(Error* error, Error failure) {
  if (error) *error = std::move(failure);
  return false;
}

// Asked now and then by a call that waits for another run to let go of a
// file or a folder: true when the caller would have the wait given up.
// nullptr: the wait runs to its end.
using StopQuery = bool (*)();

// True when byte c begins a double-byte character of the paths' text: in
// the ANSI code page (the window's build on Windows); never in UTF-8 (the
// console tool's build there) nor on POSIX, whose paths are single bytes.
bool IsLeadByte(unsigned char c);

#ifdef _WIN32
// A path the system gives in UTF-16 (a dropped name) in the text the
// engine's paths are held in: exact, or else its short (8.3) form where the
// volume has one and that is exact. False when neither is: *text then shows
// the path for people only, '?' for what the text can't hold (never a
// best-fit stand-in, which may name another file), and no call may take it.
bool ExactPathText(const wchar_t* wide, std::string* text);
#endif

// Full path of the running program file into buf. False when the exact path
// cannot be had: it does not fit, or the paths' text holds neither it nor its
// short form.
bool GetProgramPath(char* buf, size_t size, Error* error = nullptr);

// The folder of the IANA zones' TZif files, without a trailing separator:
// on POSIX the system's (TZDIR where set, else /usr/share/zoneinfo), on
// Windows, which keeps none, the "zoneinfo" folder the build puts beside the
// program file.
std::string ZoneInfoFolder();

// True when a and b are the same text as the file system compares names:
// regardless of letter case where kPathsIgnoreCase, else byte for byte.
bool SamePath(const char* a, const char* b);

// True when path can be handed to this side's calls whole. The Win32 side's
// ANSI calls (the window's build) stop at MAX_PATH characters, its wide
// calls (the console tool's) at 32,767 through "\\?\"; the POSIX side takes a
// path of any length, resolving one of PATH_MAX bytes or more a folder at a
// time.
bool PathFits(const char* path);

// The absolute form of an existing path, with "." and ".." resolved and no
// trailing separator (but for a root). The last name of a file path is kept
// as given, since the reader decides by its extension.
bool FullPath(const char* path, std::string* full, Error* error = nullptr);

// True when a file or a folder exists at path.
bool PathExists(const char* path);

// True when a folder exists at path.
bool IsFolder(const char* path);

// Makes one folder (its parent must exist).
bool CreateFolder(const char* path, Error* error = nullptr);

// Removes the folder at path if it is empty: the system refuses one that
// holds anything, so nothing in it can be lost. False when it stands.
bool RemoveEmptyFolder(const char* path);

// The size of the file at path, in bytes.
bool GetFileSize(const char* path, uint64_t* size, Error* error = nullptr);

// When the file at path was last written and, where its file system keeps
// it, made (statx's birth time; Win32's creation time), in seconds since
// 1970-01-01 00:00 UTC.
struct FileTimes {
  int64_t modified = 0;
  bool hasBirth = false;
  int64_t birth = 0;
};
bool GetFileTimes(const char* path, FileTimes* times, Error* error = nullptr);

// A source opened once for everything the filing reads of it: its date, a
// comparison and its copy.
class SourceFile {
 public:
  SourceFile();
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Opens a regular file for reading, denying writers where the platform
  // can. Never blocks on what it opens: a FIFO or device is opened without
  // waiting and then refused (kNotRegular). A file another run holds for a
  // moment is waited for (Win32) while stop does not say otherwise.
  bool Open(const char* path, StopQuery stop = nullptr, Error* error = nullptr);
  // The same for a file only to be read and compared, never copied: its
  // write time is not asked, one question less to the system on Win32. A
  // copy of such a file fails as changed.
  bool OpenToCompare(const char* path, StopQuery stop = nullptr, Error* error = nullptr);
  bool IsOpen() const;
  // Reads up to size bytes from offset into buffer, whatever was read
  // before: how many arrived, fewer only at the end or when a read failed,
  // which fills *error.
  size_t ReadAt(uint64_t offset, void* buffer, size_t size, Error* error = nullptr);
  // The size it had when it was opened.
  uint64_t Size() const;
  // The path it was opened by.
  const std::string& Path() const { return path_; }
  // Opens *other on this one's open file, as it stood at this one's open:
  // for a copy written on another thread while this one goes on being
  // read (where CopiesOverlap; false elsewhere).
  bool ShareWith(SourceFile* other, Error* error = nullptr) const;

 private:
  bool OpenFor(const char* path, bool toCopy, StopQuery stop, Error* error);

  friend class CopyJob;
  struct State;
  std::unique_ptr<State> state_;
  std::string path_;
};

// Who made a temporary copy: its machine's name (letters, digits, '.' and
// '_' only), its process, and when (seconds since 1970).
struct CopyOwner {
  std::string host;
  unsigned long process = 0;
  uint64_t made = 0;
};

// Copies are written under a temporary dot-name in their day folder (or
// none, where the file system has unnamed files),
// ".zorvane-<host>-<process>-<made>-<n>.tmp": nothing reading the archive
// takes it for a photo, a killed copy's leftover can be told from anything
// else, and who left it, from where and when, can be read from its name.
std::string CopyTempName(const CopyOwner& owner, unsigned long counter);
// The owner a temporary name gives; false for a name without one.
bool ReadCopyTempName(const char* name, CopyOwner* owner);
// This process, as the owner of the temporaries it makes now.
CopyOwner ThisCopyOwner();
// A search pattern, "<prefix>*<suffix>", that every temporary name matches.
std::string CopyTempPattern();
// True when name (a bare file name) is one of the copies' temporary names.
bool IsCopyTempName(const char* name);

class CopyJob;

// Takes in a copy's bytes as they are written, through blocks of its own
// (the kernel's own copy is passed over then): the copy reads into a block
// the sink gives, writes it, and hands it back, the sink's from then on.
class CopySink {
 public:
  static constexpr size_t kBlockSize = 256 * 1024;

  // A block of kBlockSize bytes for the next bytes; nullptr when no memory
  // is left.
  virtual char* Block() = 0;
  // block (from Block) holds the copy's next size bytes, as written.
  virtual void Take(char* block, size_t size) = 0;

 protected:
  ~CopySink() = default;
};

// Puts every copy written (and, after Publish, every name given) on disk.
bool SyncCopies(CopyJob* const* jobs, size_t count, Error* error = nullptr);

// One copy into the archive, in three steps, so that no partial file ever
// stands under an archive name: Write copies the source into a file under a
// temporary name (or none) in the destination's folder; once SyncCopies has
// put it on disk, Publish gives it its archive name without replacing
// anything; a second SyncCopies makes that name durable (on the Win32 side
// through the copy's handle, held until then). A copy that is destroyed
// unpublished leaves nothing behind.
class CopyJob {
 public:
  CopyJob();
  ~CopyJob();
  CopyJob(const CopyJob&) = delete;
  CopyJob& operator=(const CopyJob&) = delete;

  // Copies source, as its size was when opened, into folder; kSourceChanged
  // when the source moved meanwhile. sink, when given, takes in every byte
  // as it is written.
  bool Write(SourceFile& source, const char* folder, Error* error = nullptr, CopySink* sink = nullptr);
  // Names the written copy dest (in the folder given to Write); kExists when
  // the name is taken, which is left as it is. Where the name is given under
  // a lock on the folder, another run holding it is waited for until stop
  // says otherwise; the copy then fails.
  bool Publish(const char* dest, StopQuery stop = nullptr, Error* error = nullptr);
  // The bytes written, for batching.
  uint64_t Size() const;

  // The flush reaches each copy's handles.
  friend bool SyncCopies(CopyJob* const* jobs, size_t count, Error* error);

 private:
  struct State;
  std::unique_ptr<State> state_;
  uint64_t size_ = 0;
};

// True when copies into folder are written faster several at once: its
// file system is a share that serves several requests at once (sshfs).
// Never on the Win32 side, whose copies go one at a time.
bool CopiesOverlap(const char* folder);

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

// Removes what copies that were killed part-way left under temporary names
// in folder, never a temporary file that a running copy still writes.
void RemoveStaleCopies(const char* folder);

// What a copy about to be named finds at an archive name.
enum class NameState {
  kFree,      // nothing
  kFile,      // a file, to be compared
  kReserved,  // another copy's reservation, which the wait did not see taken
};

// Where a file system can neither link nor rename without replacing (FAT
// and exFAT through FUSE, sshfs without hard links, many SMB shares), a
// copy first reserves its archive name by an exclusive create, which the
// file system (a share's server) grants to one caller only, of a small file
// holding the copy's temporary name; the copy is then renamed over its own
// reservation. A file under an archive name is a reservation, never a
// photo, when it is shorter than kReservationSizeLimit and holds nothing,
// only zero bytes, or text that ".zorvane-" begins (or that begins it: a
// write cut short).
//
// Tells what stands at path (an archive name): a reservation is watched,
// while stop does not say otherwise and for a few seconds at most, until
// its copy takes it; one whose copy is certainly gone (see CopyOwner), or
// that names no maker when the wait ends (its maker was killed before
// writing its name there), is removed, and the name is then free. A mount may show, for a moment, what
// stood there before another machine changed it (FUSE keeps what it looked
// up for about a second): when taken says the name was just found taken (a
// create or link there failed), a file too small to be a photo that is no
// reservation, or a name that looks free, is looked at again for a few
// seconds; otherwise what is seen is answered at once.
NameState LookAtArchiveName(const char* path, StopQuery stop = nullptr, bool taken = false);

// Every reservation is shorter than this, in bytes.
constexpr uint64_t kReservationSizeLimit = 128;

// True when the file at path is a name reservation (above), not a photo.
bool IsNameReservation(const char* path);

// True when a file of size bytes that begins with text (all of it, for a
// file shorter than kReservationSizeLimit) would be taken for a name
// reservation under an archive name: such a file is never filed.
bool LooksLikeReservation(const char* text, size_t size);

// The paths of the reservations that killed copies left and that this
// process removed since the last call, for a line each in the output.
std::vector<std::string> TakeRemovedReservations();

// A mount whose daemon answers a flush without putting what was written on
// the storage: where it is mounted, its kind as the mount table gives it,
// and a way of mounting the same storage that does pass flushes on.
struct DroppedFlushes {
  std::string mountPoint;
  std::string kind;
  std::string instead;
  std::string caution;  // what else it does not promise, or ""
};

// True when the file system that path lies on is of a kind known to drop
// flushes (fusefat; gvfsd-fuse and smbnetfs, which pass no flush to the
// SMB server; rclone, whose write cache uploads later): nothing the run
// does can make its copies durable there. *found then says which. Told
// by the mount table's type, never by the path.
bool DropsFlushes(const char* path, DroppedFlushes* found);

// True when the folder at path is on a disk of this machine's own kernel
// (ext4, NTFS, a card's FAT, ...), where reading a file back asks no server
// or daemon; false on FUSE, a network share, a kind not known, or when it
// can't be asked.
bool IsLocalDisk(const char* folder);

// Identifies a folder across the names that lead to it (links, junctions).
struct FolderId {
  uint64_t volume;
  uint64_t index;
  bool operator<(const FolderId& other) const {
    return volume != other.volume ? volume < other.volume : index < other.index;
  }
};
bool GetFolderId(const char* path, FolderId* id, Error* error = nullptr);

// What a folder's listing tells of an entry: a folder, something else, or
// nothing sure (a link, or a file system that does not say), when only its
// path can be asked (IsFolder).
enum class EntryKind { kFolder, kOther, kUnknown };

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

  // pattern is "<folder><separator>*.*". The folder is listed whole here.
  // False when nothing is listed: *error is filled when that is because the
  // folder could not be listed (it is missing, or no rights) rather than
  // because it is empty. A listing that broke off part-way lists what it
  // had, and fills *error too.
  bool Start(const char* pattern, Error* error = nullptr);
  bool Next();
  // The bare name of the current entry, usable in a path: where the paths'
  // text (the ANSI code page on the window's build) can't hold the real
  // name, its short form. A name that begins with a dot keeps that dot in
  // any case, so dot-names can always be told apart.
  const char* Name() const;
  // False for an entry listed with neither an exact name nor a short one:
  // Name() then only shows it for people ('?' for what the text can't
  // hold) and no call may take it; the caller reports it, never passes it
  // over in silence.
  bool NameReachable() const;
  // What the listing tells of the current entry: asking each entry's path
  // again would cost a lookup of it per file walked.
  EntryKind Kind() const;
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Every name in folder but "." and "..", in the search's order; empty when
// it can't be listed.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace os
