#include "progress_line.h"

#include <cinttypes>
#include <vector>

#include "console.h"
#include "plural.h"

namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};
// An estimate of the time left needs this much behind it to mean anything:
// copies are reported in batches, so the first steps come late.
constexpr double kEstimateAfterSeconds = 2.0;
constexpr double kEstimateAfterFraction = 0.02;
// Without a width to go by, a line this long fits the narrowest terminals.
constexpr size_t kDefaultWidth = 80;

// Bytes in the unit that suits total: "1.2 of 4.8 GB" or "1.2/4.8 GB".
std::string BytesOf(uint64_t done, uint64_t total, const char* joiner) {
  static const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB"};
  double scale = 1;
  int unit = 0;
  while (unit < 4 && total >= scale * 1000) {
    scale *= 1000;
    ++unit;
  }
  char text[80];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%" PRIu64 "%s%" PRIu64 " %s", done, joiner, total, kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.1f%s%.1f %s", done / scale, joiner, total / scale, kUnits[unit]);
  }
  return text;
}

std::string TimeLeft(double seconds, bool brief) {
  if (seconds < 0) return "";
  char text[40];
  long s = static_cast<long>(seconds + 0.5);
  if (s < 60) {
    std::snprintf(text, sizeof text, brief ? "%lds left" : "about %ld s left", s);
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, brief ? "%ldm left" : "about %ld min left", (s + 30) / 60);
  } else {
    std::snprintf(text, sizeof text, brief ? "%ldh%02ldm left" : "about %ld h %02ld min left", s / 3600, s % 3600 / 60);
  }
  return text;
}

std::string Join(std::initializer_list<std::string> parts) {
  std::string line;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!line.empty()) line += ", ";
    line += part;
  }
  return line;
}

}  // namespace

std::string FormatProgress(const ProgressFigures& f, size_t width) {
  // Done of the total by bytes where there are any, else by files.
  double fraction = f.totalBytes > 0 ? static_cast<double>(f.bytes) / f.totalBytes
                    : f.totalFiles > 0 ? static_cast<double>(f.files) / f.totalFiles
                                       : 1.0;
  if (fraction > 1) fraction = 1;
  char percent[8];
  std::snprintf(percent, sizeof percent, "%d%%", static_cast<int>(fraction * 100));
  // A total counted before the run may fall short of what the run meets.
  uint64_t totalFiles = f.totalFiles > f.files ? f.totalFiles : f.files;
  uint64_t totalBytes = f.totalBytes > f.bytes ? f.totalBytes : f.bytes;
  std::string files = Grouped(f.files) + " of " + Grouped(totalFiles) + (totalFiles == 1 ? " file" : " files");
  std::string shortFiles = std::to_string(f.files) + "/" + std::to_string(totalFiles);
  const std::vector<std::string> forms = {
      Join({files, BytesOf(f.bytes, totalBytes, " of "), percent, TimeLeft(f.secondsLeft, false)}),
      Join({shortFiles + " files", BytesOf(f.bytes, totalBytes, "/"), percent, TimeLeft(f.secondsLeft, true)}),
      Join({shortFiles, percent, TimeLeft(f.secondsLeft, true)}),
      Join({shortFiles, percent}),
      percent,
  };
  for (const std::string& form : forms) {
    if (form.size() <= width) return form;
  }
  return forms.back().substr(0, width);
}

ProgressLine::ProgressLine(FILE* stream, bool enabled)
    : stream_(stream),
      enabled_(enabled),
      start_(std::chrono::steady_clock::now()),
      totalSet_(start_),
      lastDraw_(start_ - kRedrawInterval) {}

double ProgressLine::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

bool ProgressLine::Due() {
  if (!enabled_) return false;
  auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ < kRedrawInterval) return false;
  lastDraw_ = now;
  return true;
}

void ProgressLine::Counting(uint64_t files) {
  if (!Due()) return;
  std::string text = "counting: " + Grouped(files) + (files == 1 ? " file" : " files");
  Draw(text.substr(0, Width()));
}

void ProgressLine::SetTotal(uint64_t files, uint64_t bytes) {
  figures_.totalFiles = files;
  figures_.totalBytes = bytes;
  totalSet_ = std::chrono::steady_clock::now();
  // At once: the first outcomes may be a batch of copies away.
  lastDraw_ = totalSet_ - kRedrawInterval;
  Update(0, 0);
}

void ProgressLine::Update(uint64_t files, uint64_t bytes) {
  figures_.files = files;
  figures_.bytes = bytes;
  if (!Due()) return;
  double seconds = std::chrono::duration<double>(lastDraw_ - totalSet_).count();
  bool byBytes = figures_.totalBytes > 0;
  double done = byBytes ? static_cast<double>(bytes) : static_cast<double>(files);
  double total = byBytes ? static_cast<double>(figures_.totalBytes) : static_cast<double>(figures_.totalFiles);
  figures_.secondsLeft = seconds >= kEstimateAfterSeconds && done > 0 && done >= total * kEstimateAfterFraction &&
                                 total >= done
                             ? seconds * (total - done) / done
                             : -1;
  Draw(FormatProgress(figures_, Width()));
}

void ProgressLine::Clear() {
  if (!enabled_ || drawnLength_ == 0) return;
  Draw("");
  std::fputc('\r', stream_);
  std::fflush(stream_);
  drawnLength_ = 0;
}

size_t ProgressLine::Width() const {
  // The last column is left free: some terminals wrap once it is written.
  int columns = console::TerminalColumns(stream_);
  return columns > 1 ? static_cast<size_t>(columns - 1) : kDefaultWidth - 1;
}

void ProgressLine::Draw(const std::string& text) {
  // Blanks over whatever of the previous, longer line would still show.
  size_t pad = drawnLength_ > text.size() ? drawnLength_ - text.size() : 0;
  size_t width = Width();
  if (text.size() + pad > width) pad = width > text.size() ? width - text.size() : 0;
  std::fprintf(stream_, "\r%s%*s", text.c_str(), static_cast<int>(pad), "");
  std::fflush(stream_);
  drawnLength_ = text.size();
}
