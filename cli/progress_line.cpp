#include "progress_line.h"

namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};

}  // namespace

ProgressLine::ProgressLine(FILE* stream, bool enabled)
    : stream_(stream),
      enabled_(enabled),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_ - kRedrawInterval) {}

double ProgressLine::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressLine::Update(const FilingTally& tally) {
  if (!enabled_) return;
  auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  double seconds = std::chrono::duration<double>(now - start_).count();
  char rate[40];
  std::snprintf(rate, sizeof rate, ", %.0f files/s", seconds > 0 ? tally.seen / seconds : 0.0);
  Draw(FormatCounts(tally) + rate);
}

void ProgressLine::Clear() {
  if (!enabled_ || drawnLength_ == 0) return;
  Draw("");
  std::fputc('\r', stream_);
  std::fflush(stream_);
  drawnLength_ = 0;
}

void ProgressLine::Draw(const std::string& text) {
  // Blanks over whatever of the previous, longer line would still show.
  size_t pad = drawnLength_ > text.size() ? drawnLength_ - text.size() : 0;
  std::fprintf(stream_, "\r%s%*s", text.c_str(), static_cast<int>(pad), "");
  std::fflush(stream_);
  drawnLength_ = text.size();
}
