#include "png_text_exif.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "date_result.h"
#include "tiff_walk.h"

namespace media {

namespace {

// An EXIF record with a preview is some tens of KiB, its hex twice that.
constexpr uint32_t kMaxChunkData = 4 * kBlockSize;
constexpr size_t kMaxText = 512 * 1024;
constexpr size_t kMaxKeyword = 80;
// ImageMagick names the profile in lower case ("... app1"), others not.
const char* const kKeywords[] = {"raw profile type exif", "raw profile type app1"};

bool SameKeyword(const char* keyword, const char* wanted, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const char c = keyword[i] >= 'A' && keyword[i] <= 'Z' ? static_cast<char>(keyword[i] - 'A' + 'a') : keyword[i];
    if (c != wanted[i]) return false;
  }
  return true;
}

// The keyword at the start of data, and where the rest begins.
bool ReadKeyword(const std::string& data, std::string* keyword, size_t* rest) {
  const size_t end = data.find('\0');
  if (end == std::string::npos || end > kMaxKeyword) return false;
  *keyword = data.substr(0, end);
  *rest = end + 1;
  return true;
}

bool Inflate(const std::string& packed, std::string* text) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  text->assign(kMaxText, '\0');
  stream.next_out = reinterpret_cast<Bytef*>(&(*text)[0]);
  stream.avail_out = static_cast<uInt>(text->size());
  const int status = inflate(&stream, Z_FINISH);
  text->resize(stream.total_out);
  inflateEnd(&stream);
  // A profile cut off at the limit still holds its first bytes: the date
  // lies near the start of the EXIF record.
  return status == Z_STREAM_END || status == Z_BUF_ERROR || status == Z_OK;
}

// The text of a tEXt, zTXt or iTXt chunk behind its keyword.
bool ChunkText(const std::string& data, const char* type, size_t rest, std::string* text) {
  if (std::memcmp(type, "tEXt", 4) == 0) {
    *text = data.substr(rest);
    return true;
  }
  if (std::memcmp(type, "zTXt", 4) == 0) return rest < data.size() && data[rest] == 0 && Inflate(data.substr(rest + 1), text);
  // iTXt: compression flag and method, a language tag and a translated
  // keyword, each ended by a zero byte, then the text.
  if (rest + 2 > data.size()) return false;
  const bool compressed = data[rest] != 0;
  size_t at = data.find('\0', rest + 2);
  at = at == std::string::npos ? at : data.find('\0', at + 1);
  if (at == std::string::npos) return false;
  if (!compressed) {
    *text = data.substr(at + 1);
    return true;
  }
  return data[rest + 1] == 0 && Inflate(data.substr(at + 1), text);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\nexif\n   LENGTH\n" then the hex of LENGTH bytes, in lines.
bool DecodeProfile(const std::string& text, std::string* bytes) {
  size_t at = text.find_first_not_of('\n');
  at = at == std::string::npos ? at : text.find('\n', at);  // behind the profile's name
  if (at == std::string::npos) return false;
  size_t length = 0, digits = 0;
  for (++at; at < text.size() && text[at] == ' '; ++at) {
  }
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 7; ++at, ++digits) {
    length = length * 10 + static_cast<size_t>(text[at] - '0');
  }
  if (digits == 0 || length == 0) return false;
  bytes->clear();
  int high = -1;
  for (; at < text.size() && bytes->size() < length; ++at) {
    const int digit = HexDigit(text[at]);
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes->push_back(static_cast<char>(high << 4 | digit));
      high = -1;
    }
  }
  return !bytes->empty();
}

}  // namespace

bool IsExifTextChunk(BlockReader& reader, const PngChunk& chunk) {
  const bool text = std::memcmp(chunk.type, "tEXt", 4) == 0 || std::memcmp(chunk.type, "zTXt", 4) == 0 ||
                    std::memcmp(chunk.type, "iTXt", 4) == 0;
  if (!text) return false;
  char keyword[kMaxKeyword + 1] = {};
  const size_t length = chunk.length < sizeof keyword ? chunk.length : sizeof keyword;
  if (!reader.Read(chunk.data, keyword, length)) return false;
  for (const char* wanted : kKeywords) {
    const size_t size = std::strlen(wanted) + 1;  // with its zero byte
    if (length >= size && SameKeyword(keyword, wanted, size)) return true;
  }
  return false;
}

MediaDate DateFromExifTextChunk(BlockReader& reader, const PngChunk& chunk) {
  if (chunk.length > kMaxChunkData) return NoDate("an EXIF text chunk too large to read");
  std::string data(chunk.length, '\0');
  for (uint32_t done = 0; done < chunk.length;) {
    const uint32_t part = chunk.length - done < kBlockSize ? chunk.length - done : static_cast<uint32_t>(kBlockSize);
    if (!reader.Read(chunk.data + done, &data[done], part)) return Malformed("EXIF text chunk unreadable");
    done += part;
  }
  std::string keyword, text, exif;
  size_t rest = 0;
  if (!ReadKeyword(data, &keyword, &rest) || !ChunkText(data, chunk.type, rest, &text)) {
    return Malformed("EXIF text chunk broken");
  }
  if (!DecodeProfile(text, &exif)) return Malformed("EXIF text chunk holds no profile");
  MemoryMediaSource decoded(exif.data(), exif.size());
  BlockReader decodedReader(decoded);
  return WalkExifRecord(decodedReader, 0, decodedReader.Size());
}

}  // namespace media
