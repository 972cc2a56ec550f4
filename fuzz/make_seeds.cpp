// Writes the fuzzer's seed corpus: photos the reader dates, and near misses
// of each of its tests, so the fuzzer starts from every branch.
// Usage: exif_date_seeds FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "jpeg_fixture.h"
#include "temp_dir.h"

using testing_support::BuildJpeg;
using testing_support::DatePointer;
using testing_support::ExifIfdPointer;
using testing_support::ExifLayout;
using testing_support::MakePhoto;
using testing_support::Target;

// Writes one unchanged photo and one file per variation, numbered from seed-0. Returns 2 for wrong
// arguments and 1 at the first failed write, leaving the earlier files in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::vector<std::string> seeds = {MakePhoto("2024:01:02 03:04:05", "image data")};
  // Each variation starts from a fresh default layout, so changes never add up.
  auto add = [&](void (*change)(ExifLayout&)) {
    ExifLayout layout;
    change(layout);
    seeds.push_back(BuildJpeg(layout));
  };
  add([](ExifLayout& l) { l.tiffHeader = std::string("MM\0\x2A\0\0\0\x08", 8); });
  add([](ExifLayout& l) { l.ifd0Link = std::string("\0\0", 2); });
  add([](ExifLayout& l) {
    l.ifd0 = {{0x010F, 99}, ExifIfdPointer(), {0x8769, 0}};
    l.exifIfd = {{0x829A, 99}, {0x9004, 0, 2, 20, Target::kDate}, DatePointer()};
    l.exifIfdGap = 40;
    l.dateGap = 9;
  });
  // The explicit length keeps the embedded zero bytes. The APP0 length of 4 counts its own two
  // bytes, so two more follow before the APP1 marker.
  add([](ExifLayout& l) { l.markers = std::string("\xFF\xD8\xFF\xE0\0\x04\0\0\xFF\xE1", 10); });
  add([](ExifLayout& l) {
    // The directory offset 0x0A is 10: the 8 header bytes plus the gap of 2.
    l.tiffHeader = std::string("II\x2A\0\x0A\0\0\0", 8);
    l.ifd0Gap = 2;
  });
  // An offset this near the 32-bit limit wraps if added to carelessly: 0xFFFFFFF0 + 20 gives 4.
  add([](ExifLayout& l) { l.exifIfd = {{0x9003, 0xFFFFFFF0}}; });
  add([](ExifLayout& l) { l.ifd0 = {{0x8769, 8}}; });
  add([](ExifLayout& l) { l.length = 74; });

  for (size_t i = 0; i < seeds.size(); ++i) {
    std::string path = testing_support::JoinPath(argv[1], "seed-" + std::to_string(i));
    if (!testing_support::WriteFile(path, seeds[i])) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
