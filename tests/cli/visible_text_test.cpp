// Text for people: control characters as escapes, everything readable as it
// is, and on POSIX every byte of a name recoverable from what is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "visible_text.h"

namespace {

TEST(VisibleText, WritesControlCharactersAsEscapesAndKeepsReadableNames) {
  struct Case {
    std::string text;
    std::string shown;
  };
  std::vector<Case> cases = {
      {"", ""},
      {"IMG_0001.JPG", "IMG_0001.JPG"},
      {"a\x1b[2Jb.jpg", "a\\x1b[2Jb.jpg"},
      {"a.jpg\rcopied     b.jpg", "a.jpg\\rcopied     b.jpg"},
      {"x.jpg\nzorvane-file: 1 seen", "x.jpg\\nzorvane-file: 1 seen"},
      {"tab\there", "tab\\there"},
      {"\x01\x07\x08\x0b\x0c\x1f\x7f", "\\x01\\x07\\x08\\x0b\\x0c\\x1f\\x7f"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"~ !\"#$%&'()*+,-./:;<=>?@[]^_`{|}", "~ !\"#$%&'()*+,-./:;<=>?@[]^_`{|}"},
  };
#ifdef _WIN32
  // Code page bytes stay as they are, '\' (also the trail byte of 表 and ソ
  // in code page 932) with them.
  std::vector<Case> platform = {
      {"C:\\photo\\\x95\x5c\\\x83\x5c.jpg", "C:\\photo\\\x95\x5c\\\x83\x5c.jpg"},
      {"\x8e\xca\x90\x5e\x1b.jpg", "\x8e\xca\x90\x5e\\x1b.jpg"},  // 写真, then ESC
      {"caf\xe9.jpg", "caf\xe9.jpg"},
      // The console tool's names are UTF-8: kept, but for C1 controls.
      {"C:\\\xec\x82\xac\xec\xa7\x84\\\xf0\x9f\x93\xb7.jpg", "C:\\\xec\x82\xac\xec\xa7\x84\\\xf0\x9f\x93\xb7.jpg"},
      {"\xc2\x9b" "2J\xc2\xa0.jpg", "\\xc2\\x9b2J\xc2\xa0.jpg"},
  };
#else
  // A backslash is escaped, so that "\x1b" shown can only be an ESC; text is
  // UTF-8, and what is not is shown byte by byte.
  std::vector<Case> platform = {
      {"a\\x1b.jpg", "a\\\\x1b.jpg"},
      {"/photo/\xe5\x86\x99\xe7\x9c\x9f/\xe8\xa1\xa8.jpg", "/photo/\xe5\x86\x99\xe7\x9c\x9f/\xe8\xa1\xa8.jpg"},
      {"caf\xc3\xa9 \xf0\x9f\x93\xb7\xc2\xa0.jpg", "caf\xc3\xa9 \xf0\x9f\x93\xb7\xc2\xa0.jpg"},
      {"caf\xe9.jpg", "caf\\xe9.jpg"},                       // Latin-1, not UTF-8
      {"\xc2\x9b" "2J\xc2\x85", "\\xc2\\x9b2J\\xc2\\x85"},  // C1 controls: CSI, NEL
      {"\xc0\x80\xed\xa0\x80", "\\xc0\\x80\\xed\\xa0\\x80"},  // overlong, a surrogate's own encoding
      {"\xe5\x86", "\\xe5\\x86"},                             // cut short at the end
      {std::string("\xe5\x86\0", 3), "\\xe5\\x86\\x00"},
  };
#endif
  cases.insert(cases.end(), platform.begin(), platform.end());
  for (const Case& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
}

}  // namespace
