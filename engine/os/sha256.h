// SHA-256 of a stream of bytes, from the system's own implementation: on
// POSIX OpenSSL's libcrypto, on Windows CNG (bcrypt). Both use the
// processor's SHA instructions where it has them; no hash code is ours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "os.h"

namespace os {

using Sha256Digest = std::array<uint8_t, 32>;

// Bytes are added in as many pieces as they come (a copy's blocks as they
// pass); Finish gives the digest of everything added since the last Finish
// and starts again, so one hasher serves file after file.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  bool Add(const void* data, size_t size, Error* error = nullptr);
  bool Finish(Sha256Digest* digest, Error* error = nullptr);

 private:
  // Made on the first Add or Finish, and again after a failure.
  bool Begin(Error* error);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace os
