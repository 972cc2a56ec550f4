/*
 * Builds an Error from an errno value: KindOf picks the kind, so ENOSPC and EDQUOT both give
 * kDiskFull, and strerror supplies the words after context and path.
 */
#include "errors.h"

#include <cerrno>
#include <cstring>

namespace os {
namespace {

ErrorKind KindOf(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return ErrorKind::kDiskFull;
    case EROFS: return ErrorKind::kReadOnly;
    case EEXIST: return ErrorKind::kExists;
    default: return ErrorKind::kOther;
  }
}

}  // namespace

Error SystemError(int err, const char* context, const char* path) {
  std::string what = context;
  if (path) what.append(1, ' ').append(path);
  return Error(KindOf(err), std::move(what), std::strerror(err));
}

}  // namespace os
