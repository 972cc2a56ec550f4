/*
 * Joins a failure's context and reason into one message, and passes failures to callers.
 */
#include "fail.h"

#include <utility>

namespace os {

std::string Error::Message() const { return reason_.empty() ? context_ : context_ + ": " + reason_; }

bool Fail(Error* error, Error failure) {
  if (error) *error = std::move(failure);
  return false;
}

}  // namespace os
