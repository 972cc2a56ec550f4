// Writes the media fuzzers' seed corpora, one folder per target: files of
// each layout the readers take, made with the tests' builders.
// Usage: media_seeds FOLDER   (makes FOLDER/jpeg, bmff, png, tiff, raw, riff and ts)
#include <cstdio>
#include <string>
#include <vector>

#include "media_fixture.h"
#include "temp_dir.h"

using namespace testing_support;

namespace {

// Starting point for the TIFF seeds. The defaults give a classic TIFF: magic 42 and a first
// directory at offset 8, straight after the 8-byte header. The date is 19 characters long, the
// length CheckMediaReader searches for in the input.
TiffRecipe Recipe(bool bigEndian, uint16_t magic = 42, uint32_t ifd0 = 8) {
  TiffRecipe recipe;
  recipe.bigEndian = bigEndian;
  recipe.magic = magic;
  recipe.ifd0Offset = ifd0;
  recipe.digitized = "2023:11:12 13:14:15";
  return recipe;
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when a seed cannot be written and 0 once all are.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // One block per byte order, used both as TIFF seeds and as the Exif payload inside other
  // containers.
  std::string le = BuildTiff(Recipe(false)), be = BuildTiff(Recipe(true));
  TiffRecipe first = Recipe(false);
  first.exifFirst = true;
  MovieRecipe movie;
  movie.creation = Mp4Time(2020, 8, 27, 21, 16, 12);
  // Copied after creation is set, so both variants keep that time.
  MovieRecipe apple = movie;
  // The same instant as creation if that is UTC: 23:16:12 less two hours is 21:16:12.
  apple.appleDate = "2020-08-27T23:16:12+0200";
  apple.largeMdat = true;
  MovieRecipe v1 = movie;
  v1.mvhdVersion = 1;
  v1.moovLast = false;
  // The explicit length 14 keeps the embedded zero bytes; without it the string would end after
  // "JFIF".
  std::string jfif = JpegSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  std::string jpeg = BuildJpegFile({}, le);
  const std::string mdpm = MdpmSei(std::string("\x18\x12\x20\x24\x03\x19\x15\x10\x30\x45", 10));

  struct Seeds {
    const char* folder;
    std::vector<std::string> files;
  } const kSeeds[] = {
      {"jpeg", {BuildJpegFile({}, le), BuildJpegFile({jfif, JpegSegment(0xFE, "comment")}, be),
                BuildJpegFile({jfif}, "")}},
      {"bmff", {BuildHeif(le, false, 0), BuildHeif(be, true, 1), BuildHeif(le, false, 2), BuildCr3(BuildTiff(first)),
                BuildMovie(movie), BuildMovie(apple), BuildMovie(v1)}},
      {"png", {BuildPng(le, false), BuildPng(be, true), BuildPng(std::string("Exif\0\0", 6) + le, true),
               BuildPngWithExifText("tEXt", "Raw profile type exif", std::string("Exif\0\0", 6) + le),
               BuildPngWithExifText("iTXt", "raw profile type app1", be)}},
      {"raw", {BuildRaf(jpeg), BuildMrw(be), BuildX3f(jpeg)}},
      {"riff", {BuildAvi("Mon Mar 10 15:04:43 2003\n"), BuildAvi("", "AVIF" + std::string(4, '\0') + le.substr(8)),
                BuildRiff("WEBP", RiffChunk("VP8 ", "frame") + RiffChunk("EXIF", le))}},
      {"ts", {BuildTransportStream(mdpm, false), BuildTransportStream(std::string(170, '\0') + mdpm, true)}},
      {"tiff", {le, be, BuildTiff(Recipe(false, 42, 16)), BuildTiff(Recipe(false, 0x55, 24)),
                BuildTiff(Recipe(false, 0x4F52)), BuildTiff(Recipe(true, 0x4F52))}},
  };
  for (const Seeds& seeds : kSeeds) {
    for (size_t i = 0; i < seeds.files.size(); ++i) {
      // Numbering restarts at 0 in each folder, so the third raw file becomes raw/seed-2.
      std::string path = JoinPath(argv[1], std::string(seeds.folder) + "/seed-" + std::to_string(i));
      if (!WriteFile(path, seeds.files[i])) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        // Stops at the first failure; seeds already written stay on disk.
        return 1;
      }
    }
  }
  return 0;
}
