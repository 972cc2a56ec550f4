// Prints the SHA-256 of each file named, as sha256sum does, read through
// the seam in the blocks a copy reads and hashed by its hasher: what the
// throughput bench (bench/hash_speed.sh) times beside sha256sum.
#include <cstdio>
#include <string>

#include "file_sum.h"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::string hex;
    os::Error error;
    if (SumOfFile(argv[i], &hex, &error)) {
      std::printf("%s  %s\n", hex.c_str(), argv[i]);
    } else {
      std::fprintf(stderr, "%s\n", error.Message().c_str());
      status = 1;
    }
  }
  return status;
}
