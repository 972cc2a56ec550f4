// The one-line progress display on a terminal, rewritten in place: files
// and bytes done of the total, a percentage and, once it can be estimated,
// the time left. The line always fits the terminal's width, so it never
// wraps into a trail of partial lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

struct ProgressFigures {
  uint64_t files = 0;
  uint64_t bytes = 0;
  uint64_t totalFiles = 0;
  uint64_t totalBytes = 0;
  double secondsLeft = -1;  // negative until it can be estimated
};

// The longest of the line's forms that fits in width characters: from
// "1,234 of 5,000 files, 1.2 of 4.8 GB, 25%, about 3 min left" down to
// "25%", and that cut short when even it does not fit.
std::string FormatProgress(const ProgressFigures& figures, size_t width);

class ProgressLine {
 public:
  // Shows nothing unless enabled (the stream is a terminal, not -q).
  ProgressLine(FILE* stream, bool enabled);

  bool Enabled() const { return enabled_; }
  // While the total is being counted: "counting: N files".
  void Counting(uint64_t files);
  // The total that the progress is measured against; the clock starts.
  void SetTotal(uint64_t files, uint64_t bytes);
  // Redraws the line, at most every tenth of a second.
  void Update(uint64_t files, uint64_t bytes);
  // Wipes the line so that other output starts on a clean line.
  void Clear();
  // Seconds since the line was made.
  double Elapsed() const;

 private:
  bool Due();
  void Draw(const std::string& text);
  size_t Width() const;

  FILE* stream_;
  bool enabled_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point totalSet_;
  std::chrono::steady_clock::time_point lastDraw_;
  ProgressFigures figures_;
  size_t drawnLength_ = 0;
};
