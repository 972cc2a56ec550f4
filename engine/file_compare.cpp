#include "file_compare.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "drop_state.h"
#include "os.h"

namespace {

// Both files are read side by side through blocks of this size, so memory
// stays bounded whatever the files' size.
constexpr size_t kCompareBlockSize = 64 * 1024;

}  // namespace

int CompareFiles(const char* firstPath, const char* secondPath) {
  os::SourceFile first;
  if (!first.Open(firstPath, DropStopping)) return 1;
  return CompareFiles(first, secondPath);
}

int CompareFiles(os::SourceFile& firstFile, const char* secondPath) {
  // The second file's size comes with its open: asking for it by name
  // first would look the path up once more.
  os::SourceFile secondFile;
  if (!firstFile.IsOpen() || !secondFile.Open(secondPath, DropStopping)) return 1;
  const uint64_t size = firstFile.Size();
  if (size != secondFile.Size()) return 1;

  std::unique_ptr<char[]> first(new (std::nothrow) char[kCompareBlockSize]);
  std::unique_ptr<char[]> second(new (std::nothrow) char[kCompareBlockSize]);
  if (!first || !second) return 1;

  for (uint64_t done = 0; done < size;) {
    const uint64_t left = size - done;
    size_t n = left < kCompareBlockSize ? static_cast<size_t>(left) : kCompareBlockSize;
    if (firstFile.ReadAt(done, first.get(), n) != n) return 1;
    if (secondFile.ReadAt(done, second.get(), n) != n) return 1;
    if (std::memcmp(first.get(), second.get(), n) != 0) return 1;
    done += n;
  }
  return 0;
}
