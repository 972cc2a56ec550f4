// The progress line's forms: whatever the terminal's width, the line fits
// it, and it keeps as much as fits: files and bytes of the total, the
// percentage, the time left.
#include <gtest/gtest.h>

#include <string>

#include "progress_line.h"

namespace {

ProgressFigures Midway() {
  ProgressFigures f;
  f.files = 12345;
  f.bytes = 1200ull * 1000 * 1000;
  f.totalFiles = 50000;
  f.totalBytes = 4800ull * 1000 * 1000;
  f.secondsLeft = 185;
  return f;
}

TEST(ProgressFormat, EveryWidthGetsALineThatFitsIt) {
  for (size_t width = 0; width <= 120; ++width) {
    SCOPED_TRACE(width);
    std::string line = FormatProgress(Midway(), width);
    EXPECT_LE(line.size(), width);
    if (width >= 3) {
      EXPECT_NE(line.find("25%"), std::string::npos) << line;
    }
  }
}

TEST(ProgressFormat, TheWidestFormThatFitsIsTaken) {
  struct Case {
    size_t width;
    const char* line;
  };
  const Case cases[] = {
      {120, "12,345 of 50,000 files, 1.2 of 4.8 GB, 25%, about 3 min left"},
      {60, "12,345 of 50,000 files, 1.2 of 4.8 GB, 25%, about 3 min left"},
      {59, "12345/50000 files, 1.2/4.8 GB, 25%, 3m left"},
      {42, "12345/50000, 25%, 3m left"},
      {24, "12345/50000, 25%"},
      {15, "25%"},
      {2, "25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(FormatProgress(Midway(), c.width), c.line);
  }
}

TEST(ProgressFormat, FiguresOfEachSize) {
  struct Case {
    ProgressFigures figures;
    const char* line;
  };
  const Case cases[] = {
      // No estimate yet; small counts; one file.
      {{1, 500, 1, 900, -1}, "1 of 1 file, 500 of 900 bytes, 55%"},
      {{0, 0, 0, 0, -1}, "0 of 0 files, 0 of 0 bytes, 100%"},
      {{2, 5000, 4, 20000, 42}, "2 of 4 files, 5.0 of 20.0 KB, 25%, about 42 s left"},
      {{10, 3ull << 30, 20, 6ull << 30, 7300}, "10 of 20 files, 3.2 of 6.4 GB, 50%, about 2 h 01 min left"},
      // More met than counted beforehand: the total grows with it.
      {{30, 300, 20, 200, -1}, "30 of 30 files, 300 of 300 bytes, 100%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatProgress(c.figures, 200), c.line);
  }
}

}  // namespace
