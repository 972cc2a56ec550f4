/*
 * A state machine that takes marker and length bytes singly, and passes segment bodies and scan
 * data in bulk. Whatever must outlast a call is kept in members, so a marker, length or body may
 * be split between two blocks. OnMarker picks the state behind a marker code, AfterSegment the one
 * behind a segment.
 */
#include "jpeg_stream_scan.h"

#include <cstring>

namespace media {

namespace {

constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfImage = 0xD8;

}  // namespace

void JpegScan::Feed(const unsigned char* data, size_t size) {
  size_t i = 0;
  while (i < size && !Settled()) {
    switch (state_) {
      case State::kStart0: state_ = data[i++] == 0xFF ? State::kStart1 : State::kBroken; break;
      case State::kStart1: state_ = data[i++] == kStartOfImage ? State::kMarker : State::kBroken; break;
      case State::kMarker: state_ = data[i++] == 0xFF ? State::kMarkerCode : State::kBroken; break;
      case State::kMarkerCode: {
        unsigned char code = data[i++];
        if (code != 0xFF) OnMarker(code);  // 0xFF: fill before the code
        break;
      }
      case State::kLength0:
        lengthHigh_ = data[i++];
        state_ = State::kLength1;
        break;
      case State::kLength1: {
        // High byte first, counting itself: 00 10 is 16, which leaves 14 bytes to skip.
        unsigned length = (lengthHigh_ << 8) | data[i++];
        if (length < 2) {
          state_ = State::kBroken;
          break;
        }
        skip_ = length - 2;
        state_ = State::kSkip;
        if (skip_ == 0) AfterSegment();
        break;
      }
      case State::kSkip: {
        size_t n = skip_ < size - i ? static_cast<size_t>(skip_) : size - i;
        i += n;
        skip_ -= n;
        if (skip_ == 0) AfterSegment();
        break;
      }
      case State::kScan: {
        const void* ff = std::memchr(data + i, 0xFF, size - i);
        if (!ff) {
          i = size;
        } else {
          // Goes just behind the FF; its code may be the first byte of the next block.
          i = static_cast<size_t>(static_cast<const unsigned char*>(ff) - data) + 1;
          state_ = State::kScanFF;
        }
        break;
      }
      case State::kScanFF: {
        // Inside a scan 0xFF 0x00 is a data byte and restarts carry on.
        unsigned char code = data[i++];
        if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) {
          // A further FF is fill and keeps this state; other codes end the scan, be it for tables,
          // another scan or the end of image.
          state_ = State::kScan;
        } else if (code != 0xFF) {
          OnMarker(code);
        }
        break;
      }
      case State::kEnd:
      case State::kBroken: break;
    }
  }
  offset_ += i;
}

// Sees no markers of a thumbnail embedded in a segment, as kSkip passes over the body.
void JpegScan::OnMarker(unsigned char code) {
  marker_ = code;
  if (code == kEndOfImage) {
    state_ = State::kEnd;
  } else if (code == kStartOfImage || code == 0x00) {
    state_ = State::kBroken;
  } else if (JpegMarkerStandsAlone(code)) {
    state_ = State::kMarker;
  } else {
    state_ = State::kLength0;
  }
}

// Only a start-of-scan header has entropy-coded data behind it.
void JpegScan::AfterSegment() { state_ = marker_ == kStartOfScan ? State::kScan : State::kMarker; }

JpegShape JpegScan::Shape() const {
  if (state_ == State::kEnd) return JpegShape::kWhole;
  if (state_ == State::kBroken) return JpegShape::kMalformed;
  // The bytes ran out in an unfinished state, which includes an empty file still in kStart0.
  return JpegShape::kCutShort;
}

}  // namespace media
