// The one-line progress display on a terminal, rewritten in place.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "filing_tally.h"

class ProgressLine {
 public:
  // Shows nothing unless enabled (the stream is a terminal).
  ProgressLine(FILE* stream, bool enabled);

  // Redraws the line, at most every tenth of a second.
  void Update(const FilingTally& tally);
  // Wipes the line so that other output starts on a clean line.
  void Clear();
  // Seconds since the line was made.
  double Elapsed() const;

 private:
  void Draw(const std::string& text);

  FILE* stream_;
  bool enabled_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
  size_t drawnLength_ = 0;
};
