// What a file's first bytes make it, in a few words, for saying why a file
// named like a photo was not one.
#pragma once

#include <cstddef>
#include <string>

// "empty file", "PNG image", "JPEG with JFIF first", ... or "unknown data";
// "" when the file can't be read.
std::string DescribeFileStart(const char* path);

// The same for a file's first bytes (up to 16 are looked at). When family is
// given, it is set to the container family those bytes begin ("jpeg",
// "png", "tiff", "iso" for ISO media boxes) or "" for none of them.
std::string DescribeStartBytes(const unsigned char* head, size_t size, const char** family = nullptr);
