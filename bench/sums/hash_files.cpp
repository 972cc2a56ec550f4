// Prints the SHA-256 of each file named, as sha256sum does, read through
// the seam in the blocks a copy reads and hashed by its hasher: what the
// throughput bench (bench/hash_speed.sh) times beside sha256sum.
#include <cstdio>
#include <memory>
#include <new>

#include "os.h"
#include "sha256.h"
#include "sum_manifest.h"

namespace {

constexpr size_t kBlock = 1 << 20;

bool HashFile(const char* path, char* block, os::Sha256& hasher, std::string* hex, os::Error* error) {
  os::SourceFile source;
  if (!source.OpenToCompare(path, nullptr, error)) return false;
  for (uint64_t at = 0; at < source.Size();) {
    const size_t got = source.ReadAt(at, block, kBlock, error);
    if (got == 0) return false;
    if (!hasher.Add(block, got, error)) return false;
    at += got;
  }
  os::Sha256Digest digest;
  if (!hasher.Finish(&digest, error)) return false;
  *hex = Sha256Hex(digest);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<char[]> block(new (std::nothrow) char[kBlock]);
  if (!block) return 2;
  os::Sha256 hasher;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::string hex;
    os::Error error;
    if (HashFile(argv[i], block.get(), hasher, &hex, &error)) {
      std::printf("%s  %s\n", hex.c_str(), argv[i]);
    } else {
      std::fprintf(stderr, "%s\n", error.Message().c_str());
      status = 1;
    }
  }
  return status;
}
