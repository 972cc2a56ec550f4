// Text for the lines people read, on a terminal or in a log. A name may
// hold control characters, and one that moved the cursor, cleared the
// screen or began a line of its own would make the output lie.
#pragma once

#include <string>

// text with every control character written as an escape: \t, \n, \r, and
// \xHH (two lower-case hex digits) for the others below 0x20 and for 0x7f.
// POSIX names may hold any byte: there a backslash is written \\, and text
// is read as UTF-8, each byte that is no part of valid UTF-8 and each byte
// of a C1 control (U+0080 to U+009F) written \xHH too, so that the line is
// UTF-8 and reads back to the very bytes. Windows names are UTF-8 made from
// the system's UTF-16 and hold no '\' but as a separator: their C1 controls
// are escaped, every other byte kept as it is.
std::string VisibleText(const std::string& text);
