// What the command-line program needs of its platform beyond the engine's seam.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace console {

// The command line's arguments, the program's name first, in the text the
// engine holds paths in: on POSIX argv's bytes; on Windows read again in
// UTF-16 and made UTF-8, which holds every name (the ANSI argv best-fits
// what its code page lacks: "Café" would name "Cafe"). False, with *error
// set, when an argument is not text at all (a lone surrogate) and names
// no file by its short form either.
bool Arguments(int argc, char** argv, std::vector<std::string>* arguments, std::string* error);

// Lines for people written as UTF-8 show as such: on a Windows console its
// output code page is UTF-8 until the program ends. Elsewhere nothing to do.
void UseUtf8Output();

// True when stream writes to a terminal (a console window on Windows).
bool IsTerminal(FILE* stream);

// How many characters one line of the terminal that stream writes to holds,
// or 0 when that can't be told.
int TerminalColumns(FILE* stream);

// From now on Ctrl+C (and, on POSIX, SIGTERM) asks the filing to stop the
// way Esc does in the window: the file in progress is completed, nothing
// after it is filed. On POSIX, a run still going 5 s after the stop (its
// storage no longer answers) ends then, as a kill would end it.
void InstallStopHandler();

// The exit status of a run that a stop asked for ended, as shells report a
// program ended by that signal: 130 for Ctrl+C (SIGINT), 143 for SIGTERM;
// 0 while none has come.
int StopExitStatus();

// The archive when --archive names none, as a path for os::FullPath, or nullptr
// for the folder "photo" beside the program (where the window keeps it).
const char* DefaultArchive();

// Where that default lies, in words for --help: "in the current folder".
extern const char kDefaultArchiveHelp[];

// Where the manual is, in words for --help: "man zorvane-file", or the text
// that the Windows release archive holds beside the program.
extern const char kManualHelp[];

// A path or message of the engine (UTF-8 on Windows, bytes as they are on
// POSIX) in UTF-8, for the report; POSIX bytes that are not UTF-8 are left
// for the report's writer to escape.
std::string ToUtf8(const char* text);

}  // namespace console
