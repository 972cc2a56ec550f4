// Whether a companion's bytes read as XML, as an XMP or AAE must.
#pragma once

#include "os.h"

// True when the file begins with XML's '<', behind an optional byte order
// mark and white space, and holds a closing tag somewhere.
bool LooksLikeXml(os::SourceFile& file);
