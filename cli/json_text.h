// JSON text for the report.
#pragma once

#include <string>

// Appends text as a JSON string, quotes included. Valid UTF-8 passes as it
// is, but for the control characters (below 0x20, and DEL), which become
// \u00XX; each byte that is not part of valid UTF-8 becomes \udcXX, the escape
// that Python's surrogateescape (and os.fsencode) turns back into that byte,
// so that no path is lost or mangled in the report.
void AppendJsonString(std::string* out, const char* text);
