// A Windows command line split into its arguments by the rules the
// system's CommandLineToArgvW follows, without that call: its library, the
// shell's, brings a dozen more with it, loaded at every start.
#pragma once

#include <string>
#include <vector>

// The program's name first: as it stands up to the first blank, or inside
// its quotes, backslashes taken as they are. Then each argument: blanks
// outside quotes part them; 2n backslashes before a quote give n and the
// quote opens or closes a quoted part, 2n+1 give n and a quote; a quote
// that follows a closing one stands for itself, and so does every third
// of a run of them; other backslashes stand for themselves.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line);
