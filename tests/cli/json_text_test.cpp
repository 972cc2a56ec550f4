// JSON strings for the report: escapes where JSON needs them, UTF-8 as it is,
// and every byte that is not valid UTF-8 as its own \udcXX escape.
#include <gtest/gtest.h>

#include <string>

#include "json_text.h"

namespace {

TEST(JsonText, EscapesWhatJsonNeedsAndKeepsEveryByteOfAName) {
  struct Case {
    const char* text;
    const char* json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"C:\\photo\\a \"b\".jpg", "\"C:\\\\photo\\\\a \\\"b\\\".jpg\""},
      {"tab\there\nnew\x1f", "\"tab\\u0009here\\u000anew\\u001f\""},
      {"esc\x1b[2J del\x7f", "\"esc\\u001b[2J del\\u007f\""},
      {"\xe5\x86\x99\xe7\x9c\x9f/caf\xc3\xa9 \xf0\x9f\x93\xb7", "\"\xe5\x86\x99\xe7\x9c\x9f/caf\xc3\xa9 \xf0\x9f\x93\xb7\""},
      {"caf\xe9.jpg", "\"caf\\udce9.jpg\""},                 // Latin-1, not UTF-8
      {"\xff\xfe", "\"\\udcff\\udcfe\""},
      {"\xc0\x80", "\"\\udcc0\\udc80\""},                     // overlong
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},          // a surrogate's own encoding
      {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},  // past U+10FFFF
      {"\xe5\x86", "\"\\udce5\\udc86\""},                     // cut short at the end
      {"\xe5\x86x", "\"\\udce5\\udc86x\""},
  };
  for (const Case& c : cases) {
    std::string out = "[";
    AppendJsonString(&out, c.text);
    EXPECT_EQ(out, std::string("[") + c.json) << c.text;
  }
}

}  // namespace
