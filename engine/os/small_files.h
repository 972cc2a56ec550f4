// Small files the engine keeps beside the photos (a day folder's sums):
// read whole, written so that a reader finds either what stood before or
// the whole new text, and put on disk before the call answers.
#pragma once

#include <memory>
#include <string>

#include "os.h"

namespace os {

// One flush for the small files written in many folders one after
// another: where one flush of their file system puts all on the storage
// (local disks), each append or replacement given it leaves its flush to
// Flush, which makes them all durable at once; elsewhere each is flushed
// as it is written, as without one.
class SmallFileFlush {
 public:
  SmallFileFlush();
  ~SmallFileFlush();
  SmallFileFlush(const SmallFileFlush&) = delete;
  SmallFileFlush& operator=(const SmallFileFlush&) = delete;

  // Puts what was left to it on the storage, with the names the last Flush
  // gave, then gives each replacement its name, which the next Flush (or
  // FlushNames) puts on disk. False when the flush failed: every append
  // left to it is then taken back and every replacement dropped.
  bool Flush(Error* error = nullptr);
  // Puts the names the last Flush gave on disk.
  bool FlushNames(Error* error = nullptr);

  struct State;

 private:
  friend bool AppendDurably(const char*, const std::string&, Error*, SmallFileFlush*);
  friend bool ReplaceDurably(const char*, const char*, const std::string&, Error*, SmallFileFlush*);
  std::unique_ptr<State> state_;
};

// Reads the file at path whole into *bytes, while others may be writing
// it. A missing file answers true with *exists false and no bytes.
bool ReadSmallFile(const char* path, std::string* bytes, bool* exists, Error* error = nullptr);

// Appends bytes to the file at path, made if missing (hidden, on Windows,
// where a leading dot hides nothing), and puts them and the file's name
// on disk. A write that fails is taken back to the file's length before
// it; where one cut short by a kill or a power cut left the file without
// a last line break, one is written first, so that a torn line never
// takes the next one with it. With together, the flush may be left to it:
// the bytes are kept only once together.Flush has answered true.
bool AppendDurably(const char* path, const std::string& bytes, Error* error = nullptr,
                   SmallFileFlush* together = nullptr);

// Puts bytes under name in folder, replacing what stood there in one
// step: written under a temporary name, put on disk, renamed over the old
// file, and the new name put on disk. A name a period begins is hidden on
// Windows too. With together, the flush, the rename and the name's flush
// may be left to it.
bool ReplaceDurably(const char* folder, const char* name, const std::string& bytes, Error* error = nullptr,
                    SmallFileFlush* together = nullptr);

// Removes the file at path; a file already gone is no failure.
bool RemoveFile(const char* path, Error* error = nullptr);

}  // namespace os
