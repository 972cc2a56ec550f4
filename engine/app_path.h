// Paths beside the program file: the archive lives in the program's own
// folder, whatever the current folder is.
#pragma once

#include <cstddef>

// Every joined path fits in this many bytes, the terminator included.
constexpr size_t kPathBufferSize = 260;

// Joins the program's folder (with its trailing separator) and a relative
// path into the caller's buffer. False when the program's path can't be had
// exactly or the joined path does not fit; the buffer then holds no path.
bool MakeAppPath(const char* relativePath, char (&joined)[kPathBufferSize]);

// Makes sure a folder stands at a full path: true when one is there or its
// creation was asked for (the outcome is not checked: one level at a time,
// the parent must exist); false when something else holds the path.
bool EnsureFolderAt(const char* path);

// EnsureFolderAt on one program-relative folder; false as well when the
// joined path can't be made.
bool EnsureFolder(const char* relativePath);
