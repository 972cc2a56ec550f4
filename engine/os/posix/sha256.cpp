// SHA-256 on the POSIX side: OpenSSL's EVP digest.
#include "sha256.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <new>
#include <string>


namespace os {
namespace {

// OpenSSL's words for its latest failure on this thread.
Error CryptoError(const char* context) {
  // These words stand when OpenSSL has queued no error of its own.
  char text[256] = "the digest failed";
  const unsigned long code = ERR_get_error();
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  // Drops whatever else is queued, so that a later failure on this thread does not report this
  // one's words.
  ERR_clear_error();
  return Error(ErrorKind::kOther, context, text);
}

}  // namespace

struct Sha256::State {
  // EVP_MD_CTX_free accepts null, so a State whose context could not be made is destroyed the same
  // way.
  ~State() { EVP_MD_CTX_free(context); }
  EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() = default;
// Defined here because destroying state_ needs the complete State, which only this file has.
Sha256::~Sha256() = default;

bool Sha256::Begin(Error* error) {
  std::unique_ptr<State> state(new (std::nothrow) State);
  if (!state) return Fail(error, Error(ErrorKind::kOther, "cannot start a SHA-256", "out of memory"));
  state->context = EVP_MD_CTX_new();
  if (!state->context || EVP_DigestInit_ex(state->context, EVP_sha256(), nullptr) != 1) {
    return Fail(error, CryptoError("cannot start a SHA-256"));
  }
  // Handed over only once the digest has started, so state_ never holds a half-made context.
  state_ = std::move(state);
  return true;
}

bool Sha256::Add(const void* data, size_t size, Error* error) {
  if (!state_ && !Begin(error)) return false;
  if (EVP_DigestUpdate(state_->context, data, size) == 1) return true;
  // What was hashed so far is given up: the next Add begins a new digest.
  state_.reset();
  return Fail(error, CryptoError("cannot hash"));
}

bool Sha256::Finish(Sha256Digest* digest, Error* error) {
  // With nothing added, this starts a digest and finishes it at once, giving the sum of an empty
  // stream.
  if (!state_ && !Begin(error)) return false;
  unsigned int length = 0;
  const bool done = EVP_DigestFinal_ex(state_->context, digest->data(), &length) == 1 && length == digest->size();
  // Started again for the next stream, whatever this one's end.
  if (!done) {
    state_.reset();
    return Fail(error, CryptoError("cannot finish a SHA-256"));
  }
  // A failed restart does not spoil the digest already given; with state_ empty, the next Add or
  // Finish calls Begin again.
  if (EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) state_.reset();
  return true;
}

}  // namespace os
