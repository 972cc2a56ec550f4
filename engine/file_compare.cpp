#include "file_compare.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "drop_state.h"
#include "os.h"
#include "sha256.h"

namespace {

// Both files are read side by side through blocks of this size, so memory
// stays bounded whatever the files' size. Large, as each read of a file on
// a share waits for the server: 1 MiB costs about 7 round trips over
// sshfs where 64 KiB blocks cost 12 for a photo of 1.5 MB.
constexpr size_t kCompareBlockSize = 1024 * 1024;

// Word by word: the C run-time's memcmp on Windows goes byte by byte, and
// a re-filing compares every byte it holds.
bool SameBytes(const char* a, const char* b, size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    uint64_t x[4];
    uint64_t y[4];
    std::memcpy(x, a + i, sizeof x);
    std::memcpy(y, b + i, sizeof y);
    if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0) return false;
  }
  return std::memcmp(a + i, b + i, n - i) == 0;
}

}  // namespace

int CompareFiles(const char* firstPath, const char* secondPath) {
  os::SourceFile first;
  if (!first.OpenToCompare(firstPath, DropStopping)) return 1;
  return CompareFiles(first, secondPath);
}

int CompareFiles(os::SourceFile& firstFile, const char* secondPath, os::Sha256* secondSum) {
  // The second file's size comes with its open: asking for it by name
  // first would look the path up once more.
  os::SourceFile secondFile;
  if (!firstFile.IsOpen() || !secondFile.OpenToCompare(secondPath, DropStopping)) return 1;
  const uint64_t size = firstFile.Size();
  if (size != secondFile.Size()) return 1;

  // Each thread keeps its blocks for every comparison it makes: blocks this
  // large would otherwise be mapped and faulted in anew for each file.
  thread_local std::unique_ptr<char[]> firstBlock(new (std::nothrow) char[kCompareBlockSize]);
  thread_local std::unique_ptr<char[]> secondBlock(new (std::nothrow) char[kCompareBlockSize]);
  if (!firstBlock || !secondBlock) return 1;
  char* first = firstBlock.get();
  char* second = secondBlock.get();

  for (uint64_t done = 0; done < size;) {
    const uint64_t left = size - done;
    size_t n = left < kCompareBlockSize ? static_cast<size_t>(left) : kCompareBlockSize;
    if (firstFile.ReadAt(done, first, n) != n) return 1;
    if (secondFile.ReadAt(done, second, n) != n) return 1;
    if (!SameBytes(first, second, n)) return 1;
    if (secondSum && !secondSum->Add(second, n)) return 1;
    done += n;
  }
  return 0;
}
