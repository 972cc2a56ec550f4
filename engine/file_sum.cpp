/*
 * Sums a file one block at a time, so memory stays bounded whatever its size; the path form opens
 * the file and hands it to the source form.
 */
#include "file_sum.h"

#include <memory>
#include <new>

#include "sha256.h"
#include "sum_manifest.h"

namespace {

constexpr size_t kBlock = 1 << 20;

}  // namespace

bool SumOfFile(const char* path, std::string* hex, os::Error* error) {
  os::SourceFile source;
  if (!source.OpenToCompare(path, nullptr, error)) return false;
  return SumOfSource(source, hex, error, path);
}

bool SumOfSource(os::SourceFile& source, std::string* hex, os::Error* error, const char* path) {
  std::unique_ptr<char[]> block(new (std::nothrow) char[kBlock]);
  if (!block) {
    if (error) *error = os::Error(os::ErrorKind::kOther, std::string("cannot read ") + path, "out of memory");
    return false;
  }
  os::Sha256 hasher;
  // Advances by what arrived: 1,500,000 bytes can come as 1,048,576, then 451,424. An empty file
  // skips the loop.
  for (uint64_t at = 0; at < source.Size();) {
    const size_t got = source.ReadAt(at, block.get(), kBlock, error);
    if (got == 0) {
      // A message the read left in error is kept; only an unexplained end gets this one.
      if (error && error->ok()) *error = os::Error(os::ErrorKind::kOther, std::string("cannot read ") + path, "it ended early");
      return false;
    }
    if (!hasher.Add(block.get(), got, error)) return false;
    at += got;
  }
  os::Sha256Digest digest;
  if (!hasher.Finish(&digest, error)) return false;
  *hex = Sha256Hex(digest);
  return true;
}
