#include "json_text.h"

#include <cstdio>

#include "utf8_sequence.h"

namespace {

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
    } else if (c < 0x20 || c == 0x7f) {  // DEL too: a report may go to a terminal
      AppendEscape(out, c);
      ++p;
    } else {
      out->append(reinterpret_cast<const char*>(p), length);
      p += length;
    }
  }
  *out += '"';
}
