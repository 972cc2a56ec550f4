#include "json_text.h"

#include <cstdio>

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at p, or 0 (overlong forms,
// surrogates and values past U+10FFFF are not valid).
size_t Utf8SequenceLength(const unsigned char* p) {
  unsigned char c = p[0];
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return IsContinuation(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
    unsigned char high = c == 0xED ? 0x9F : 0xBF;
    return p[1] >= low && p[1] <= high && IsContinuation(p[2]) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned char low = c == 0xF0 ? 0x90 : 0x80;
    unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= low && p[1] <= high && IsContinuation(p[2]) && IsContinuation(p[3]) ? 4 : 0;
  }
  return 0;
}

void AppendEscape(std::string* out, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", value);
  *out += escape;
}

}  // namespace

void AppendJsonString(std::string* out, const char* text) {
  *out += '"';
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned char c = *p;
    size_t length = Utf8SequenceLength(p);  // stops at the terminator: it is no continuation
    if (length == 0) {
      AppendEscape(out, 0xDC00 + c);
      ++p;
    } else if (c == '"' || c == '\\') {
      *out += '\\';
      *out += static_cast<char>(c);
      ++p;
    } else if (c < 0x20) {
      AppendEscape(out, c);
      ++p;
    } else {
      out->append(reinterpret_cast<const char*>(p), length);
      p += length;
    }
  }
  *out += '"';
}
