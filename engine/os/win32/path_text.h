// The engine's paths as the Win32 calls take them. The engine holds paths
// as text in a std::string; which text is this build's choice, made here
// alone:
//  - the window's build: the ANSI code page, handed to the A calls as it is;
//  - the console tool's build (ZORVANE_UTF8_PATHS): UTF-8, made UTF-16 for
//    the W calls, with "\\?\" (or "\\?\UNC\") before a path too long for
//    the plain form, so that any depth Windows can open is reached.
// Every Win32 file of the seam reaches a path through these calls.
#pragma once

#include <windows.h>

#include <string>

namespace os {

// The engine's text for a name or path the system gives in UTF-16, only
// when it is exact: no best-fit stand-in, no default character, no lone
// surrogate.
bool PathTextFromWide(const wchar_t* wide, std::string* text);

// wide in the engine's text for people only (messages, a name no call will
// take): what the text can't hold becomes '?', never a best-fit stand-in.
std::string ShownTextFromWide(const wchar_t* wide);

// The UTF-16 of the engine's text as it is; false when it is not valid text.
bool WideFromPathText(const char* text, std::wstring* wide);

// The UTF-16 form of path that the W calls take: in the console tool's
// build with "\\?\" before it when it is too long for the plain form.
bool SystemWidePath(const char* path, std::wstring* wide);

// True when the system's calls take path whole (see os::PathFits).
bool SystemTakesPath(const char* path);

// The system's calls on an engine path, each as the A or W call of the same
// name does. A path that can't be put in the system's form fails the call
// with ERROR_NO_UNICODE_TRANSLATION as its last error.
HANDLE CreateFileAt(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
BOOL CreateDirectoryAt(const char* path);
BOOL RemoveDirectoryAt(const char* path);
BOOL GetFileAttributesExAt(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data);
bool PathFileExistsAt(const char* path);
bool PathIsDirectoryAt(const char* path);
// The full path of path into *full; FALSE with the last error set.
BOOL GetFullPathNameAt(const char* path, std::string* full);

}  // namespace os
