// What both sides use to answer a failure in the seam's one return style.
#pragma once

#include "os.h"

namespace os {

// Fills *error (when given) with failure, and answers false: a failing
// call ends with `return Fail(error, ...)`.
bool Fail(Error* error, Error failure);

}  // namespace os
