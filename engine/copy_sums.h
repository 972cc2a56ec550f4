// How a drop takes the sums of what it files: each copy's from its bytes
// as they are written, and an archive file's, found holding a photo, by
// reading it. A front end that keeps sums gives one (hashing_threads.h);
// the window's gives none and links no hashing.
#pragma once

#include <memory>
#include <string>

#include "os.h"

// The sum of one copy, taking in its bytes as they are written.
class CopySum : public os::CopySink {
 public:
  virtual ~CopySum() = default;
  // The SHA-256 of every byte taken, in lower-case hex, once all are hashed
  // (waited for); false, *error filled, when it could not be taken.
  virtual bool Hex(std::string* hex, os::Error* error) = 0;
};

class CopySums {
 public:
  // A sum for the next copy; nullptr when no memory is left.
  virtual std::unique_ptr<CopySum> Start() = 0;
  // The sum of the file at path, read now.
  virtual bool SumOfFile(const char* path, std::string* hex) = 0;

 protected:
  ~CopySums() = default;
};
