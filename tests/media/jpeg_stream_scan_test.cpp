// The JPEG structure scan that --verify runs over every archive file: what a
// whole file, a cut-short one and a malformed one look like, the same
// whatever blocks the bytes arrive in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jpeg_stream_scan.h"

namespace {

using media::JpegScan;
using media::JpegShape;

using Bytes = std::vector<unsigned char>;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) {
    for (unsigned char byte : part) all.push_back(byte);
  }
  return all;
}

// A segment with its two length bytes (which count themselves).
Bytes Segment(unsigned char marker, size_t bodySize) {
  // The length goes high byte first: a body of 300 gives 302, or 0x012E, written as 0x01 0x2E. Two
  // bytes hold at most 65535, so bodySize must not exceed 65533.
  size_t length = bodySize + 2;
  Bytes bytes = {0xFF, marker, static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
  bytes.resize(bytes.size() + bodySize, 0xFF);  // a body may hold anything, 0xFF included
  return bytes;
}

const Bytes kStart = {0xFF, 0xD8};
const Bytes kEnd = {0xFF, 0xD9};
// FF 00 stands for a data byte of 0xFF, FF D0 and FF D7 are restart markers, and the extra FF
// before D7 is fill. None of them ends the scan.
const Bytes kScanData = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xFF, 0xD7, 0x78};  // stuffing, restarts, fill

// Trims the last block to the bytes left. block must be above zero, or the loop would never
// advance.
JpegShape ScanInBlocks(const Bytes& bytes, size_t block) {
  JpegScan scan;
  for (size_t at = 0; at < bytes.size() && !scan.Settled(); at += block) {
    scan.Feed(bytes.data() + at, std::min(block, bytes.size() - at));
  }
  return scan.Shape();
}

TEST(JpegScan, TellsWholeCutShortAndMalformedFilesInAnyBlocks) {
  // 423 bytes in all. The EXIF segment fills bytes 2 to 305, so a cut at 100 falls inside it;
  // dropping 3 bytes takes the end marker and the last scan byte, dropping 1 leaves a lone 0xFF.
  const Bytes baseline = Join({kStart, Segment(0xE1, 300), Segment(0xDB, 67), Segment(0xC0, 15), Segment(0xDA, 10),
                               kScanData, kEnd});
  struct Case {
    const char* what;
    Bytes bytes;
    JpegShape shape;
  };
  const Case cases[] = {
      {"a baseline photo", baseline, JpegShape::kWhole},
      {"data behind the end of image", Join({baseline, {0x00, 0xFF, 0xD8, 0x01}}), JpegShape::kWhole},
      {"a progressive photo: scans with tables between",
       Join({kStart, Segment(0xE1, 40), Segment(0xC2, 15), Segment(0xDA, 10), kScanData, Segment(0xC4, 30),
             Segment(0xDA, 8), kScanData, kEnd}),
       JpegShape::kWhole},
      {"fill bytes before a marker", Join({kStart, {0xFF, 0xFF}, Segment(0xE1, 4), Segment(0xDA, 6), kEnd}),
       JpegShape::kWhole},
      {"cut inside the scan", Bytes(baseline.begin(), baseline.end() - 3), JpegShape::kCutShort},
      {"cut between the end marker's bytes", Bytes(baseline.begin(), baseline.end() - 1), JpegShape::kCutShort},
      {"cut inside the EXIF segment", Bytes(baseline.begin(), baseline.begin() + 100), JpegShape::kCutShort},
      {"cut inside a length", Join({kStart, {0xFF, 0xE1, 0x01}}), JpegShape::kCutShort},
      {"the start of image only", kStart, JpegShape::kCutShort},
      {"no start of image", Join({{0x89, 0x50}, Segment(0xE1, 4), kEnd}), JpegShape::kMalformed},
      {"a second start of image", Join({kStart, kStart, kEnd}), JpegShape::kMalformed},
      {"a segment length below two", Join({kStart, {0xFF, 0xE1, 0x00, 0x01}, kEnd}), JpegShape::kMalformed},
      {"no marker behind a segment", Join({kStart, Segment(0xE1, 4), {0x00}, kEnd}), JpegShape::kMalformed},
  };
  for (const Case& c : cases) {
    // Blocks of 1 part every 0xFF from its marker code and split every length, so the scan must
    // carry its state between Feed calls; 64 KiB takes each case in a single call.
    for (size_t block : {size_t{1}, size_t{2}, size_t{7}, size_t{64 * 1024}}) {
      EXPECT_EQ(ScanInBlocks(c.bytes, block), c.shape) << c.what << ", blocks of " << block;
    }
  }
}

TEST(JpegScan, SettlesAtTheEndOfImageWithoutLookingFurther) {
  const Bytes bytes = Join({kStart, Segment(0xDA, 2), kScanData, kEnd, Bytes(1000, 0xAB)});
  JpegScan scan;
  scan.Feed(bytes.data(), bytes.size());
  EXPECT_TRUE(scan.Settled());
  // The image takes 2 + 6 + 11 + 2 = 21 bytes, and the offset stays there although the same Feed
  // call also held the 1000 bytes behind it.
  EXPECT_EQ(scan.Offset(), bytes.size() - 1000);
}

}  // namespace
