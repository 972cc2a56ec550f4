// What a file's first bytes make it, in a few words, for saying why a file
// named like a photo was not one.
#pragma once

#include <string>

// "empty file", "PNG image", "JPEG with JFIF first", ... or "unknown data";
// "" when the file can't be read.
std::string DescribeFileStart(const char* path);
