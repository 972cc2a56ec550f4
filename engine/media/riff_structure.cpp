// RIFF (AVI, WebP): the RIFF chunk's declared size within the file and its
// chunks, each whole within it. Bytes behind it are not looked at: an AVI
// of more than a GiB goes on in further RIFF chunks.
#include "riff_chunk.h"
#include "structure_result.h"

namespace media {

namespace {

Structure CheckRiff(MediaSource& source, const char* form) {
  BlockReader reader(source);
  uint64_t end = 0;
  if (!IsRiffForm(reader, form, &end)) return Broken("no RIFF header of its kind", 0);
  const unsigned char* head = reader.View(4, 4);
  if (!head) return Unreadable(4);
  const uint64_t declared = 8 + uint64_t{Le32(head)};
  uint64_t at = 12;
  for (int i = 0; i < kMaxRiffChunks * 16; ++i) {
    RiffChunk chunk;
    switch (ReadRiffChunk(reader, at, end, &chunk)) {
      case RiffRead::kEnd:
        return declared > reader.Size() ? CutShort("RIFF chunk runs past the end of the file", reader.Size())
                                        : WholeStructure();
      case RiffRead::kCutShort:
        return declared > reader.Size() ? CutShort("chunk runs past the end of the file", at)
                                        : Broken("chunk runs past its RIFF chunk", at);
      case RiffRead::kWhole: break;
    }
    at = chunk.End();
  }
  return Broken("too many chunks", at);
}

}  // namespace

Structure CheckAviStructure(MediaSource& source) { return CheckRiff(source, "AVI "); }
Structure CheckWebpStructure(MediaSource& source) { return CheckRiff(source, "WEBP"); }

}  // namespace media
