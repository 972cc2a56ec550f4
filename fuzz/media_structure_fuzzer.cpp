// Any bytes at all, checked as a file of every kind: no crash, leak or
// large allocation (the sanitizers and libFuzzer's limits see to those),
// reads of at most 64 KiB, and a verdict that says what is wrong exactly
// when the file is not whole, at a place within the file. The kind the
// first bytes name is one of the table's, read in one read.
#include <cstdint>
#include <cstdlib>

#include "content_type.h"
#include "media_structure.h"

namespace {

void Check(const uint8_t* data, size_t size, media::Structure (*check)(media::MediaSource&)) {
  media::MemoryMediaSource source(data, size);
  media::Structure structure = check(source);
  if (source.LargestRead() > 64 * 1024) std::abort();
  if (structure.problem == nullptr || structure.Whole() != (structure.problem[0] == '\0')) std::abort();
  if (structure.offset > size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  media::MemoryMediaSource head(data, size);
  const media::MediaType* type = media::ContentType(head);
  if (head.Reads() > 1 || (type && media::FindMediaType(type->extension) != type)) std::abort();
  Check(data, size, media::CheckJpegStructure);
  Check(data, size, media::CheckHeifStructure);
  Check(data, size, media::CheckMovieStructure);
  Check(data, size, media::CheckPngStructure);
  Check(data, size, media::CheckTiffStructure);
  Check(data, size, media::CheckRafStructure);
  Check(data, size, media::CheckMrwStructure);
  Check(data, size, media::CheckX3fStructure);
  Check(data, size, media::CheckAviStructure);
  Check(data, size, media::CheckWebpStructure);
  Check(data, size, media::CheckMpegTsStructure);
  return 0;
}
