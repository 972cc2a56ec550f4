#include "sum_manifest.h"

#include <algorithm>
#include <set>

namespace {

constexpr size_t kHexDigits = 64;

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// sha256sum's escapes in a name: "\\" for a backslash, "\n" for a line
// break, "\r" for a carriage return.
bool NeedsEscape(const std::string& name) { return name.find_first_of("\\\n\r") != std::string::npos; }

std::string Escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

bool Unescape(const std::string& text, std::string* name) {
  name->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *name += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    if (text[i] == '\\') *name += '\\';
    else if (text[i] == 'n') *name += '\n';
    else if (text[i] == 'r') *name += '\r';
    else return false;
  }
  return true;
}

// One whole line (without its line break) as a sum: the digest, a space,
// a space or '*' (sha256sum's text and binary marks, which read alike),
// then the name. Upper-case digits are read too, as sha256sum reads them.
bool ParseSumLine(const std::string& line, SumLine* sum) {
  const bool escaped = !line.empty() && line[0] == '\\';
  const size_t at = escaped ? 1 : 0;
  if (line.size() < at + kHexDigits + 3) return false;
  std::string hex = line.substr(at, kHexDigits);
  for (char& c : hex) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!IsLowerHex(c)) return false;
  }
  const size_t mark = at + kHexDigits;
  if (line[mark] != ' ' || (line[mark + 1] != ' ' && line[mark + 1] != '*')) return false;
  const std::string text = line.substr(mark + 2);
  if (escaped) {
    if (!Unescape(text, &sum->name)) return false;
  } else {
    sum->name = text;
  }
  sum->hex = hex;
  return !sum->name.empty();
}

}  // namespace

std::string Sha256Hex(const os::Sha256Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * digest.size());
  for (uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

ManifestText ParseManifest(const std::string& text) {
  ManifestText manifest;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      manifest.tornTail = true;
      break;
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // A line break written by a Windows tool is read as sha256sum reads it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    SumLine sum;
    if (ParseSumLine(line, &sum)) manifest.sums.push_back(sum);
    else manifest.foreign.push_back(line);
  }
  return manifest;
}

std::string FormatSumLine(const SumLine& line) {
  if (NeedsEscape(line.name)) return "\\" + line.hex + "  " + Escaped(line.name) + "\n";
  return line.hex + "  " + line.name + "\n";
}

std::string FormatManifest(const ManifestText& manifest) {
  std::vector<const SumLine*> byName;
  for (const SumLine& sum : manifest.sums) byName.push_back(&sum);
  std::stable_sort(byName.begin(), byName.end(),
                   [](const SumLine* a, const SumLine* b) { return a->name < b->name; });
  std::string text;
  for (const SumLine* sum : byName) text += FormatSumLine(*sum);
  for (const std::string& line : manifest.foreign) text += line + "\n";
  return text;
}

size_t MergeSums(const ManifestText& from, ManifestText* into) {
  std::set<std::string> known;
  for (const SumLine& sum : into->sums) known.insert(sum.name);
  size_t added = 0;
  for (const SumLine& sum : from.sums) {
    if (!known.insert(sum.name).second) continue;
    into->sums.push_back(sum);
    ++added;
  }
  return added;
}
