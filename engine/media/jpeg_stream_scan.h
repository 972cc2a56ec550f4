// Whether a file's bytes make a whole JPEG: start of image, segments of the
// lengths they declare, entropy-coded scans, and the end-of-image marker.
// Fed the file's bytes in order, in blocks of any size, so that it rides
// along a read that is made anyway.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

// Markers that stand alone, with no length behind them: restarts and TEM.
inline bool JpegMarkerStandsAlone(unsigned char code) { return (code >= 0xD0 && code <= 0xD7) || code == 0x01; }

enum class JpegShape {
  kWhole,      // the end-of-image marker was reached
  kCutShort,   // the bytes ended inside the image
  kMalformed,  // the bytes are not a JPEG's structure (detail: where)
};

class JpegScan {
 public:
  void Feed(const unsigned char* data, size_t size);
  // True once more bytes can change nothing: the end of image was seen, or
  // the structure broke. Bytes behind the end of image are never looked at.
  bool Settled() const { return state_ == State::kEnd || state_ == State::kBroken; }
  // What the bytes fed so far make, taken as the whole file.
  JpegShape Shape() const;
  // Bytes consumed: for a malformed file, the offset at which it broke.
  uint64_t Offset() const { return offset_; }

 private:
  enum class State { kStart0, kStart1, kMarker, kMarkerCode, kLength0, kLength1, kSkip, kScan, kScanFF, kEnd, kBroken };
  void OnMarker(unsigned char code);
  void AfterSegment();

  State state_ = State::kStart0;
  unsigned char marker_ = 0;
  unsigned lengthHigh_ = 0;
  uint64_t skip_ = 0;
  uint64_t offset_ = 0;
};

}  // namespace media
