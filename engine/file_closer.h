// Ownership of a stdio file opened through the seam (os::OpenRead): closed
// on every way out of the scope that holds it.
#pragma once

#include <cstdio>
#include <memory>

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
