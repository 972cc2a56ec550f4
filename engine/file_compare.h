// Whether an archive file holds the same bytes as a source.
#pragma once

// 0 when both files have the same size and the same bytes; 1 otherwise, and
// also when either can't be read in full. Sizes are 64-bit and the contents
// are compared in bounded pieces, so files of any size compare soundly.
int CompareFiles(const char* firstPath, const char* secondPath);

namespace os {
class Sha256;
class SourceFile;
}

// The same for a source already open (its size as it was opened) and the
// file at secondPath. With secondSum, the bytes compared are added to it
// as they are read, so that a file found equal needs no second reading to
// be summed; what it holds is only of use when 0 is returned.
int CompareFiles(os::SourceFile& first, const char* secondPath, os::Sha256* secondSum = nullptr);
