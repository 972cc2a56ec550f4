// What a file's first bytes make it, in a few words, for saying why a file
// named like a photo was not one.
#pragma once

#include <string>

namespace os {
class SourceFile;
}

// What the open source's first bytes (up to 16) make it: "empty file",
// "PNG image", "JPEG with JFIF first, EXIF after it", ..., "text" or
// "unknown data"; "" when they can't be read. A JPEG is told by its first
// segment and whether an EXIF segment follows it, read as far as that. When family is given, it is set to the
// container family those bytes begin ("jpeg", "png", "tiff", "iso" for ISO
// media boxes) or "" for none of them.
std::string DescribeFileStart(os::SourceFile& source, const char** family = nullptr);
