/*
 * Puts test files together as byte strings, from the inside out: a part is built first, so that
 * the size in front of it can be taken from the finished bytes. Writer serves the TIFF structures,
 * whose byte order varies, and the big-endian helpers under the JPEG, ISO box and PNG builders;
 * Le32 serves RIFF and X3F. No state is kept between calls. Sizes are cast to the width of their
 * field unchecked, so callers keep payloads small enough.
 */
#include "media_fixture.h"

#include <initializer_list>
#include <utility>

#include "crc32.h"

namespace testing_support {

namespace {

class Writer {
 public:
  explicit Writer(bool bigEndian) : bigEndian_(bigEndian) {}
  // Splits the number high byte first and swaps for little-endian, whatever the host's own order:
  // 0x8769 becomes 87 69 or 69 87.
  void U16(uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    if (!bigEndian_) std::swap(b[0], b[1]);
    bytes.append(reinterpret_cast<char*>(b), 2);
  }
  void U32(uint32_t v) {
    // The halves must follow the same order as the bytes within them: 8 becomes 00 00 00 08 or 08
    // 00 00 00.
    if (bigEndian_) {
      U16(static_cast<uint16_t>(v >> 16));
      U16(static_cast<uint16_t>(v));
    } else {
      U16(static_cast<uint16_t>(v));
      U16(static_cast<uint16_t>(v >> 16));
    }
  }
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    U16(tag);
    U16(type);
    U32(count);
    U32(value);
  }
  std::string bytes;

 private:
  bool bigEndian_;
};

constexpr size_t kTextSize = 20;  // 19 characters and the terminator

}  // namespace

std::string BuildTiff(const TiffRecipe& recipe) {
  Writer w(recipe.bigEndian);
  w.bytes = recipe.bigEndian ? "MM" : "II";
  w.U16(recipe.magic);
  w.U32(recipe.ifd0Offset);
  // Zero bytes fill the space up to IFD0: an offset of 16 adds eight after the 8-byte header. An
  // offset below 8 would cut the header itself.
  w.bytes.resize(recipe.ifd0Offset, '\0');

  // Positions are worked out before anything is written, because entries point forward. A
  // directory takes 2 bytes of count, 12 per entry and 4 of link. With the defaults IFD0 takes 30
  // bytes from 8, the Exif IFD starts at 38 with two entries, and the texts start at 68. With
  // exifFirst the size is 0, so the Exif IFD stands at ifd0Offset.
  uint32_t ifd0Size = recipe.exifFirst ? 0 : 2 + 12 * (recipe.exifPointer ? 2 : 1) + 4;
  uint32_t exifPos = recipe.ifd0Offset + ifd0Size;
  uint32_t exifCount = 1 + !recipe.original.empty() + !recipe.digitized.empty();
  uint32_t textPos = exifPos + 2 + 12 * exifCount + 4;
  if (!recipe.exifFirst) {
    w.U16(recipe.exifPointer ? 2 : 1);
    w.Entry(0x010F, 2, 4, 0);  // Make, four bytes in place
    if (recipe.exifPointer) w.Entry(0x8769, 4, 1, exifPos);
    w.U32(0);
  }
  w.U16(static_cast<uint16_t>(exifCount));
  w.Entry(0x829A, 5, 1, 0);
  // Moves on only past a text that is present, so a digitized date alone takes the first slot;
  // with both, the defaults give 68 and 88.
  uint32_t next = textPos;
  if (!recipe.original.empty()) {
    w.Entry(0x9003, 2, kTextSize, next);
    next += kTextSize;
  }
  if (!recipe.digitized.empty()) w.Entry(0x9004, 2, kTextSize, next);
  w.U32(0);
  // The texts must follow in the order in which the entries above were given their positions.
  for (const std::string* text : {&recipe.original, &recipe.digitized}) {
    if (text->empty()) continue;
    std::string padded = *text;
    // Brings the text to exactly the 20 bytes its entry declares: shorter ones gain zeros, and one
    // of 20 characters or more is left without a terminator.
    padded.resize(kTextSize, '\0');
    w.bytes += padded;
  }
  return w.bytes;
}

std::string Be16(uint16_t v) {
  Writer w(true);
  w.U16(v);
  return w.bytes;
}

std::string Be32(uint32_t v) {
  Writer w(true);
  w.U32(v);
  return w.bytes;
}

std::string Be64(uint64_t v) { return Be32(static_cast<uint32_t>(v >> 32)) + Be32(static_cast<uint32_t>(v)); }

// The length counts its own two bytes but not the marker: a 6-byte payload gives 8. The 16-bit
// field holds payloads up to 65533 bytes.
std::string JpegSegment(unsigned char marker, const std::string& payload) {
  return std::string("\xFF", 1) + static_cast<char>(marker) + Be16(static_cast<uint16_t>(payload.size() + 2)) +
         payload;
}

std::string BuildJpegFile(const std::vector<std::string>& before, const std::string& tiff,
                          const std::vector<std::string>& after) {
  std::string file("\xFF\xD8", 2);
  for (const std::string& segment : before) file += segment;
  // The explicit length 6 keeps the two zero bytes, which a plain C string would lose.
  if (!tiff.empty()) file += JpegSegment(0xE1, std::string("Exif\0\0", 6) + tiff);
  for (const std::string& segment : after) file += segment;
  // The scan header comes last because image data follows it directly, up to the end marker FF D9.
  file += JpegSegment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
  return file + "image data" + std::string("\xFF\xD9", 2);
}

std::string Box(const std::string& type, const std::string& payload, bool large) {
  // A size of 1 announces the 64-bit size behind the type, which makes the header 16 bytes instead
  // of 8: a 6-byte payload gives 22, or 14 in the short form.
  if (large) return Be32(1) + type + Be64(payload.size() + 16) + payload;
  return Be32(static_cast<uint32_t>(payload.size() + 8)) + type + payload;
}

std::string FullBox(const std::string& type, int version, const std::string& payload) {
  return Box(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + payload);
}

namespace {

// iloc with two items, each one extent: 1 the image, 2 the Exif data.
std::string Iloc(int version, uint32_t imageOffset, uint32_t exifOffset, uint32_t exifLength, bool exifInIdat) {
  std::string p = std::string("\x44\x00", 2);  // 4-byte offsets and lengths, no base offset
  // The item count and the item ids widen from 16 to 32 bits at version 2.
  p += version < 2 ? Be16(2) : Be32(2);
  auto item = [&](uint16_t id, int method, uint32_t offset, uint32_t length) {
    p += version < 2 ? Be16(id) : Be32(id);
    // Version 0 has no field for the construction method, so exifInIdat is recorded only from
    // version 1 on.
    if (version >= 1) p += Be16(static_cast<uint16_t>(method));
    p += Be16(0) + Be16(1) + Be32(offset) + Be32(length);
  };
  item(1, 0, imageOffset, 10);
  // Method 1 counts the offset from the start of idat's payload, method 0 from the start of the
  // file.
  item(2, exifInIdat ? 1 : 0, exifOffset, exifLength);
  return FullBox("iloc", version, p);
}

}  // namespace

std::string BuildHeif(const std::string& tiff, bool inIdat, int ilocVersion) {
  // The leading 6 is the distance from the end of this field to the TIFF header, over the Exif
  // identifier.
  std::string exif = Be32(6) + std::string("Exif\0\0", 6) + tiff;
  std::string image = "image data";
  std::string ftyp = Box("ftyp", std::string("heic") + Be32(0) + "mif1heic");
  std::string hdlr = FullBox("hdlr", 0, Be32(0) + "pict" + std::string(13, '\0'));
  std::string iinf = FullBox("iinf", 0,
                             Be16(2) + FullBox("infe", 2, Be16(1) + Be16(0) + "hvc1" + std::string(1, '\0')) +
                                 FullBox("infe", 2, Be16(2) + Be16(0) + "Exif" + std::string(1, '\0')));
  // mdatStart is the first byte of mdat's payload, behind its 8-byte header. The offsets have a
  // fixed width, so a trial call with 0 already has the final size. The image follows the Exif
  // data in mdat, or starts there when idat holds that data.
  auto meta = [&](uint32_t mdatStart) {
    uint32_t imageOffset = mdatStart + (inIdat ? 0 : static_cast<uint32_t>(exif.size()));
    std::string children = hdlr + FullBox("pitm", 0, Be16(1)) +
                           Iloc(ilocVersion, imageOffset, inIdat ? 0 : mdatStart, static_cast<uint32_t>(exif.size()),
                                inIdat) +
                           iinf;
    if (inIdat) children += Box("idat", exif);
    return FullBox("meta", 0, children);
  };
  // The locations depend on where mdat begins, which does not depend on them.
  uint32_t mdatStart = static_cast<uint32_t>(ftyp.size() + meta(0).size() + 8);
  return ftyp + meta(mdatStart) + Box("mdat", (inIdat ? "" : exif) + image);
}

std::string BuildCr3(const std::string& cmt2) {
  static const char kCanon[] = "\x85\xC0\xB6\x87\x82\x0F\x11\xE0\x81\x11\xF4\xCE\x46\x2B\x6A\x48";
  static const char kOther[] = "\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC";
  TiffRecipe ifd0;
  // CMT1 gets no date text, so a date found in the file comes from cmt2.
  ifd0.original.clear();
  std::string canon = Box("uuid", std::string(kCanon, 16) + Box("CNCV", "CanonCR3_001/00.09.00/00.00.00") +
                                      Box("CMT1", BuildTiff(ifd0)) + Box("CMT2", cmt2));
  // Another uuid box stands in front of Canon's, so a reader has to compare the 16 id bytes and
  // cannot take the first uuid box.
  std::string moov = Box("moov", Box("uuid", std::string(kOther, 16) + "xmp") + canon +
                                     FullBox("mvhd", 0, std::string(96, '\0')));
  return Box("ftyp", std::string("crx ") + Be32(1) + "crx isom") + moov + Box("mdat", "raw data");
}

std::string BuildMovie(const MovieRecipe& recipe) {
  // Version 1 widens the two times and the duration to 64 bits, but not the time scale. Version 0
  // keeps only the low 32 bits of creation. A duration of 600 at 600 units a second is one second.
  std::string times = recipe.mvhdVersion == 1 ? Be64(recipe.creation) + Be64(recipe.creation) + Be32(600) + Be64(600)
                                            : Be32(static_cast<uint32_t>(recipe.creation)) +
                                                  Be32(static_cast<uint32_t>(recipe.creation)) + Be32(600) + Be32(600);
  std::string moov = FullBox("mvhd", recipe.mvhdVersion, times + std::string(80, '\0')) +
                     Box("trak", FullBox("tkhd", 0, std::string(80, '\0')));
  if (!recipe.appleDate.empty()) {
    auto key = [](const std::string& name) { return Be32(static_cast<uint32_t>(name.size() + 8)) + "mdta" + name; };
    // The box type is the key's position in keys, counted from 1, as a binary number. The date is
    // key 2, so it is found only by matching that index.
    auto value = [](uint32_t index, const std::string& text) {
      return Box(Be32(index), Box("data", Be32(1) + Be32(0) + text));
    };
    // This meta is a plain box without version and flags, unlike the one in BuildHeif.
    moov += Box("meta", FullBox("hdlr", 0, Be32(0) + "mdta" + std::string(13, '\0')) +
                            FullBox("keys", 0,
                                    Be32(2) + key("com.apple.quicktime.make") +
                                        key("com.apple.quicktime.creationdate")) +
                            Box("ilst", value(1, "Apple") + value(2, recipe.appleDate)));
  }
  std::string ftyp = Box("ftyp", std::string("qt  ") + Be32(0) + "qt  ");
  std::string mdat = Box("mdat", "frames", recipe.largeMdat);
  return recipe.moovLast ? ftyp + mdat + Box("moov", moov) : ftyp + Box("moov", moov) + mdat;
}

uint64_t Mp4Time(int year, int month, int day, int hour, int minute, int second) {
  // Days from 1970-01-01 to the date (the proleptic Gregorian calendar).
  int y = year - (month <= 2);
  int era = y / 400;
  int yearOfEra = y - era * 400;
  // Months count from March, which puts the leap day at the end of the year. 2 January 2024 is
  // month 10 of 2023: 306 + 1 = day 307, and 19724 days after 1970-01-01.
  int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  int64_t days = int64_t{era} * 146097 + dayOfEra - 719468;
  // The constant is the 24107 days from 1904 to 1970 in seconds.
  return static_cast<uint64_t>(days * 86400 + hour * 3600 + minute * 60 + second + int64_t{2082844800});
}

std::string PngChunk(const std::string& type, const std::string& data) {
  // The CRC covers the type and the data, but the length counts the data alone.
  std::string summed = type + data;
  return Be32(static_cast<uint32_t>(data.size())) + summed +
         Be32(media::Crc32(reinterpret_cast<const unsigned char*>(summed.data()), summed.size()));
}

std::string BuildPng(const std::string& tiff, bool exifAfterImageData) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  png += PngChunk("IHDR", Be32(1) + Be32(1) + std::string("\x08\x00\x00\x00\x00", 5));
  if (!exifAfterImageData) png += PngChunk("eXIf", tiff);
  png += PngChunk("IDAT", "image data");
  if (exifAfterImageData) png += PngChunk("eXIf", tiff);
  return png + PngChunk("IEND", "");
}

std::string ExifProfileText(const std::string& exif) {
  static const char kHex[] = "0123456789abcdef";
  // The length is right-aligned to eight characters: 100 gets five spaces in front. It must not
  // have more than eight digits.
  std::string text = "\nexif\n" + std::string(8 - std::to_string(exif.size()).size(), ' ') + std::to_string(exif.size());
  for (size_t i = 0; i < exif.size(); ++i) {
    // Starts a new line every 36 bytes, or 72 hex digits; the first break, at 0, ends the length
    // line.
    if (i % 36 == 0) text += '\n';
    text += kHex[static_cast<unsigned char>(exif[i]) >> 4];
    text += kHex[static_cast<unsigned char>(exif[i]) & 0x0F];
  }
  return text + "\n";
}

std::string BuildPngWithExifText(const std::string& type, const std::string& keyword, const std::string& exif) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  png += PngChunk("IHDR", Be32(1) + Be32(1) + std::string("\x08\x00\x00\x00\x00", 5));
  std::string data = keyword + std::string(1, '\0');
  // iTXt has more fields before its text: two zero bytes for no compression, the language and an
  // empty translated keyword, each of those two with its terminator.
  if (type == "iTXt") data += std::string("\0\0", 2) + "en" + std::string(1, '\0') + std::string(1, '\0');
  png += PngChunk(type, data + ExifProfileText(exif));
  png += PngChunk("IDAT", "image data");
  return png + PngChunk("IEND", "");
}

std::string Le32(uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (8 * i));
  return out;
}

std::string RiffChunk(const std::string& id, const std::string& data) {
  // The padding byte is not counted in the size: "frame" is stored with size 5 but takes 14 bytes
  // with its header.
  return id + Le32(static_cast<uint32_t>(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

std::string BuildRiff(const std::string& form, const std::string& chunks) {
  return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

std::string BuildAvi(const std::string& idit, const std::string& strd) {
  std::string stream = RiffChunk("strh", std::string(56, '\0')) + RiffChunk("strf", std::string(40, '\0'));
  if (!strd.empty()) stream += RiffChunk("strd", strd);
  // A LIST chunk's data begins with its four-letter list type, so the type is counted in the
  // chunk's size.
  std::string header = "hdrl" + RiffChunk("avih", std::string(56, '\0')) + RiffChunk("LIST", "strl" + stream);
  if (!idit.empty()) header += RiffChunk("IDIT", idit);
  return BuildRiff("AVI ", RiffChunk("LIST", header) + RiffChunk("LIST", "movi" + RiffChunk("00dc", "frame")));
}

std::string BuildTransportStream(const std::string& payload, bool timeCodes) {
  auto packet = [&](uint16_t pid, const std::string& data) {
    // 0x47 is the sync byte, 0x40 marks the start of a payload unit and 0x10 says payload only.
    // PID 0x1011 gives 50 11.
    std::string p = std::string(1, '\x47') + static_cast<char>(0x40 | (pid >> 8)) + static_cast<char>(pid & 0xFF) + '\x10';
    p += data.substr(0, 184);
    // Fills a short last piece up to 188 bytes; the time code's four bytes come on top.
    p += std::string(188 - p.size(), '\xFF');
    return (timeCodes ? std::string(4, '\0') : "") + p;
  };
  std::string stream = packet(0, std::string(1, '\0') + std::string(20, '\xFF'));
  for (size_t at = 0; at < payload.size(); at += 184) stream += packet(0x1011, payload.substr(at, 184));
  return stream;
}

std::string MdpmSei(const std::string& entries) {
  static const char kUuid[] = "\x17\xEE\x8C\x60\xF8\x4D\x11\xD9\x8C\xD6\x08\x00\x20\x0C\x9A\x66";
  // An entry is five bytes, and their number must fit one byte. The body is 21 bytes plus the
  // entries, so two entries give a size of 31; it has to stay below 255, where the SEI size would
  // need a second byte.
  const std::string body = std::string(kUuid, 16) + "MDPM" + static_cast<char>(entries.size() / 5) + entries;
  // A start code, NAL type 6 (SEI), payload type 5 and its size.
  return std::string("\0\0\0\x01\x06\x05", 6) + static_cast<char>(body.size()) + body + "\x80";
}

std::string BuildRaf(const std::string& jpeg) {
  std::string header = "FUJIFILMCCD-RAW 0201FF383501" + std::string(32, '\0');
  header += "0100" + std::string(20, '\0');
  const uint32_t jpegAt = 148;
  // These two numbers stand at bytes 84 and 88, after 28 + 32 + 4 + 20 bytes, so the texts and
  // gaps above must keep their lengths.
  header += Be32(jpegAt) + Be32(static_cast<uint32_t>(jpeg.size()));
  header += Be32(0) + Be32(0) + Be32(0) + Be32(0);  // CFA header and data: none here
  header += std::string(jpegAt - header.size(), '\0');
  return header + jpeg;
}

std::string BuildMrw(const std::string& tiff) {
  std::string blocks = std::string("\0PRD", 4) + Be32(24) + std::string(24, '\0');
  // Both sizes leave out their own 8-byte header, and the raw data lies outside the blocks. The
  // TIFF structure starts at byte 48.
  blocks += std::string("\0TTW", 4) + Be32(static_cast<uint32_t>(tiff.size())) + tiff;
  return std::string("\0MRM", 4) + Be32(static_cast<uint32_t>(blocks.size())) + blocks + "raw image data";
}

std::string BuildX3f(const std::string& jpeg) {
  std::string file = "FOVb" + Le32(0x00020003) + std::string(64, '\0');
  // Taken before the image section is appended, so it is that section's start, 72. Its header is
  // 28 bytes, which puts the JPEG at 100.
  const uint32_t imageAt = static_cast<uint32_t>(file.size());
  std::string image = std::string("SECi", 4) + Le32(0x00020000) + Le32(2) + Le32(18) + Le32(0) + Le32(0) + Le32(0);
  file += image + jpeg;
  const uint32_t directoryAt = static_cast<uint32_t>(file.size());
  file += "SECd" + Le32(0x00020000) + Le32(1);
  file += Le32(imageAt) + Le32(static_cast<uint32_t>(image.size() + jpeg.size())) + "IMA2";
  // The directory's position is the file's last four bytes, so nothing may be appended after it.
  return file + Le32(directoryAt);
}

}  // namespace testing_support
