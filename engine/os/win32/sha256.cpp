// SHA-256 on the Win32 side: CNG's hash objects (bcrypt), which Windows
// keeps on the processor's SHA instructions where it has them.
#include "sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <mutex>
#include <new>


namespace os {
namespace {

Error CngError(const char* context, NTSTATUS status) {
  char text[48];
  std::snprintf(text, sizeof text, "CNG status 0x%08lx", static_cast<unsigned long>(status));
  return Error(ErrorKind::kOther, context, text);
}

// The algorithm's provider, opened once for the process and kept: opening
// one costs far more than a hash of a small photo.
NTSTATUS Provider(BCRYPT_ALG_HANDLE* provider) {
  static BCRYPT_ALG_HANDLE opened = nullptr;
  static NTSTATUS status = 0;
  static std::once_flag once;
  std::call_once(once, [] { status = BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0); });
  *provider = opened;
  return status;
}

}  // namespace

struct Sha256::State {
  ~State() {
    if (hash) BCryptDestroyHash(hash);
  }
  BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256::Sha256() = default;
Sha256::~Sha256() = default;

bool Sha256::Begin(Error* error) {
  std::unique_ptr<State> state(new (std::nothrow) State);
  if (!state) return Fail(error, Error(ErrorKind::kOther, "cannot start a SHA-256", "out of memory"));
  BCRYPT_ALG_HANDLE provider = nullptr;
  NTSTATUS status = Provider(&provider);
  // The hash object's memory is CNG's own (none given), as Windows 7 allows.
  if (BCRYPT_SUCCESS(status)) status = BCryptCreateHash(provider, &state->hash, nullptr, 0, nullptr, 0, 0);
  if (!BCRYPT_SUCCESS(status)) return Fail(error, CngError("cannot start a SHA-256", status));
  state_ = std::move(state);
  return true;
}

bool Sha256::Add(const void* data, size_t size, Error* error) {
  if (!state_ && !Begin(error)) return false;
  auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  // CNG takes a 32-bit length: a larger piece goes in parts.
  while (size > 0) {
    const ULONG part = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
    const NTSTATUS status = BCryptHashData(state_->hash, bytes, part, 0);
    if (!BCRYPT_SUCCESS(status)) {
      state_.reset();
      return Fail(error, CngError("cannot hash", status));
    }
    bytes += part;
    size -= part;
  }
  return true;
}

bool Sha256::Finish(Sha256Digest* digest, Error* error) {
  if (!state_ && !Begin(error)) return false;
  const NTSTATUS status = BCryptFinishHash(state_->hash, digest->data(), static_cast<ULONG>(digest->size()), 0);
  // A finished CNG hash takes no more data: the next stream gets a new one.
  state_.reset();
  return BCRYPT_SUCCESS(status) || Fail(error, CngError("cannot finish a SHA-256", status));
}

}  // namespace os
