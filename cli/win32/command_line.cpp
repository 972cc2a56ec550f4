/*
 * Splits a command line in one pass, the program's name by a simpler rule than the arguments after
 * it. Backslashes are added as they are met and partly taken back when a quote follows, so a run
 * with no quote behind it needs no further step.
 */
#include "command_line.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

const wchar_t* SkipBlanks(const wchar_t* s) {
  while (IsBlank(*s)) ++s;
  return s;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
  std::vector<std::wstring> arguments;
  const wchar_t* s = line;
  std::wstring argument;
  if (*s == L'"') {
    for (++s; *s && *s != L'"'; ++s) argument += *s;
    if (*s == L'"') ++s;
  } else {
    for (; *s && !IsBlank(*s); ++s) argument += *s;
  }
  arguments.push_back(argument);
  s = SkipBlanks(s);
  if (!*s) return arguments;

  argument.clear();
  size_t backslashes = 0;  // run of them just before s
  int quotes = 0;          // 0 outside quotes; counts a run of them within
  while (*s) {
    if (IsBlank(*s) && quotes == 0) {
      arguments.push_back(argument);
      argument.clear();
      backslashes = 0;
      s = SkipBlanks(s);
      // Blanks at the end of the line add no empty argument.
      if (!*s) return arguments;
    } else if (*s == L'\\') {
      argument += *s++;
      ++backslashes;
    } else if (*s == L'"') {
      if (backslashes % 2 == 0) {
        argument.erase(argument.size() - backslashes / 2);
        ++quotes;
      } else {
        // Three backslashes before a quote: two are erased, one stays and the quote is added.
        argument.erase(argument.size() - backslashes / 2 - 1);
        argument += L'"';
      }
      ++s;
      backslashes = 0;
      for (; *s == L'"'; ++s) {
        if (++quotes == 3) {
          argument += L'"';
          quotes = 0;
        }
      }
      // Two means the quoted part was closed, so blanks part arguments again.
      if (quotes == 2) quotes = 0;
    } else {
      argument += *s++;
      backslashes = 0;
    }
  }
  arguments.push_back(argument);
  return arguments;
}
