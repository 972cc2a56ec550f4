#include "visible_text.h"

#include <cstdio>

#include "os.h"
#include "utf8_sequence.h"

namespace {

// POSIX names are bytes, read as UTF-8, and may hold a '\'; Windows names
// are UTF-8 text (made from the system's UTF-16), with '\' between them.
constexpr bool kPosixNames = os::kSeparator == '/';

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// U+0080 to U+009F, as UTF-8: C2 80 to C2 9F.
bool IsC1Control(const unsigned char* p, size_t length) { return length == 2 && p[0] == 0xC2 && p[1] < 0xA0; }

void AppendEscaped(std::string* out, unsigned char c) {
  switch (c) {
    case '\t': *out += "\\t"; return;
    case '\n': *out += "\\n"; return;
    case '\r': *out += "\\r"; return;
    case '\\': *out += "\\\\"; return;
    default: break;
  }
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02x", c);
  *out += escape;
}

}  // namespace

std::string VisibleText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // data() ends in a NUL, which no multi-byte sequence reads past.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    const size_t sequence = Utf8SequenceLength(p);
    const size_t length = sequence > 1 ? sequence : 1;
    bool escape = IsControl(*p) || IsC1Control(p, sequence);
    if (kPosixNames) escape = escape || sequence == 0 || *p == '\\';
    if (escape) {
      for (size_t i = 0; i < length; ++i) AppendEscaped(&out, p[i]);
    } else {
      out.append(reinterpret_cast<const char*>(p), length);
    }
    p += length;
  }
  return out;
}
