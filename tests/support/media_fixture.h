// Builds small files of every media kind byte by byte, each layout rule of
// the readers on its own: TIFF structures in both byte orders and with the
// RAW headers, JPEG segments, ISO boxes (HEIF, CR3, MP4), PNG chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A TIFF structure: header, IFD0 (one Make entry and the Exif IFD pointer),
// the Exif IFD (an exposure entry and the date entries), the date texts.
struct TiffRecipe {
  bool bigEndian = false;
  uint16_t magic = 42;       // 0x55 for RW2, 0x4F52 for ORF
  uint32_t ifd0Offset = 8;   // where IFD0 stands (CR2: 16)
  bool exifFirst = false;    // the first directory is the Exif IFD (CR3's CMT2)
  bool exifPointer = true;   // IFD0 holds 0x8769
  std::string original = "2024:01:02 03:04:05";  // 0x9003's text; none when empty
  std::string digitized;                         // 0x9004's text; none when empty
};
std::string BuildTiff(const TiffRecipe& recipe);

// A JPEG: start of image, the given segments, the EXIF APP1 segment holding
// tiff (none when empty), more segments, then the image data.
std::string JpegSegment(unsigned char marker, const std::string& payload);
std::string BuildJpegFile(const std::vector<std::string>& before, const std::string& tiff,
                          const std::vector<std::string>& after = {});

// ISO boxes: the header (64-bit when large) then the payload.
std::string Box(const std::string& type, const std::string& payload, bool large = false);
std::string FullBox(const std::string& type, int version, const std::string& payload);
std::string Be16(uint16_t v);
std::string Be32(uint32_t v);
std::string Be64(uint64_t v);

// A HEIF image whose Exif item (the 4-byte offset, "Exif\0\0", tiff) lies in
// mdat, or in idat inside meta; iloc written in version ilocVersion.
std::string BuildHeif(const std::string& tiff, bool inIdat, int ilocVersion = 1);

// A CR3 file: moov holding Canon's uuid box with CMT1 and CMT2 (cmt2, a TIFF
// structure whose first directory is the Exif IFD).
std::string BuildCr3(const std::string& cmt2);

// A movie: ftyp, mdat and moov (after mdat when moovLast), moov holding
// mvhd of version mvhdVersion with creation (seconds since 1904) and, when
// appleDate is not empty, Apple's creation-date key with that value.
struct MovieRecipe {
  int mvhdVersion = 0;
  uint64_t creation = 0;
  bool moovLast = true;
  std::string appleDate;
  bool largeMdat = false;  // mdat with a 64-bit size
};
std::string BuildMovie(const MovieRecipe& recipe);
// Seconds since 1904-01-01 UTC of the given UTC time.
uint64_t Mp4Time(int year, int month, int day, int hour, int minute, int second);

// PNG: the signature and chunks, each with its CRC (the real files check
// the reader's CRC against the writers').
std::string PngChunk(const std::string& type, const std::string& data);
std::string BuildPng(const std::string& tiff, bool exifAfterImageData);

// A PNG whose EXIF stands in a text chunk (type "tEXt" or "iTXt"), the
// profile's text as ImageMagick writes it: "\nexif\n", its length, its hex.
std::string ExifProfileText(const std::string& exif);
std::string BuildPngWithExifText(const std::string& type, const std::string& keyword, const std::string& exif);

// Little-endian numbers, for RIFF and X3F.
std::string Le32(uint32_t v);

// RIFF: a chunk (padded to an even length) and a file of form ("AVI ",
// "WEBP") holding chunks.
std::string RiffChunk(const std::string& id, const std::string& data);
std::string BuildRiff(const std::string& form, const std::string& chunks);
// An AVI: its header list (avih, a stream list with strd when given, IDIT
// when given), then the movie list.
std::string BuildAvi(const std::string& idit, const std::string& strd = "");

// An MPEG transport stream of 188-byte packets (192 with time codes)
// carrying payload on one stream, behind a table packet.
std::string BuildTransportStream(const std::string& payload, bool timeCodes);
// H.264's SEI of unregistered user data with the MDPM block of entries.
std::string MdpmSei(const std::string& entries);

// The RAW kinds that embed a JPEG or a TIFF structure, after their
// published layouts.
std::string BuildRaf(const std::string& jpeg);
std::string BuildMrw(const std::string& tiff);
std::string BuildX3f(const std::string& jpeg);

}  // namespace testing_support
