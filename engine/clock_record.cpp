/*
 * Keeps the span and camera time behind each corrected name in append-only journals, and folds
 * those of a day folder into one union file. Record appends to the journal before it touches the
 * union, and ReadClockRecords merges the two, so lines stay readable when the union lags behind.
 * Root journals carry a shorter line of span and camera, from which ReadRecordedCorrections takes
 * the span alone. Writers and readers share one layout, fields parted by two blanks, and must
 * change together.
 */
#include "clock_record.h"

#include <cstring>

#include "small_files.h"

namespace {

constexpr char kJournalPrefix[] = ".zorvane-clock-";
constexpr char kJournalSuffix[] = ".txt";
// What a temporary name holds around its owner's fields, with counter 0.
constexpr char kTempPrefix[] = ".zorvane-";
constexpr char kTempSuffix[] = "-0.tmp";
constexpr char kGap[] = "  ";

std::string InFolder(const std::string& folder, const std::string& name) { return folder + os::kSeparator + name; }

bool IsJournalName(const char* name) {
  const size_t prefix = sizeof kJournalPrefix - 1, suffix = sizeof kJournalSuffix - 1;
  const size_t length = std::strlen(name);
  if (length <= prefix + suffix || std::strncmp(name, kJournalPrefix, prefix) != 0 ||
      std::strcmp(name + length - suffix, kJournalSuffix) != 0) {
    return false;
  }
  // The middle of the name is checked by rebuilding the temporary name it was cut from:
  // ".zorvane-clock-F.txt" is tested as ".zorvane-F-0.tmp", so ReadCopyTempName alone decides
  // which owner fields count.
  os::CopyOwner owner;
  const std::string fields(name + prefix, length - prefix - suffix);
  return os::ReadCopyTempName((kTempPrefix + fields + kTempSuffix).c_str(), &owner);
}

// A file that can't be read gives the same empty text as an empty one, and callers find no lines
// in it.
std::string ReadWhole(const std::string& path) {
  std::string bytes;
  bool exists = false;
  if (!os::ReadSmallFile(path.c_str(), &bytes, &exists)) return "";
  return bytes;
}

// The whole lines of text, without their line breaks.
std::vector<std::string> WholeLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

std::vector<std::string> JournalsIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : os::FolderNames(folder)) {
    if (IsJournalName(name.c_str())) found.push_back(name);
  }
  return found;
}

// Two blanks part the fields because an offset such as "+1 02:00" holds a single one. In
// "20220701-110000-00.jpg  +01:00  2022:07:01 10:00:00  every camera" the name ends at 22, the
// offset runs from 24 to 30, the date from 32 to 51, and the camera starts at 53. On false, line
// may be partly filled.
bool ReadLine(const std::string& text, ClockRecordLine* line) {
  const size_t nameEnd = text.find(kGap);
  if (nameEnd == std::string::npos || nameEnd == 0) return false;
  const size_t offsetAt = nameEnd + 2, offsetEnd = text.find(kGap, offsetAt);
  if (offsetEnd == std::string::npos || text.size() < offsetEnd + 2 + 19) return false;
  std::string error;
  if (!ParseClockOffset(text.substr(offsetAt, offsetEnd - offsetAt).c_str(), &line->seconds, &error)) return false;
  const std::string date = text.substr(offsetEnd + 2, 19);
  for (size_t i = 0; i < 19; ++i) line->cameraDate[i] = date[i];
  CaptureTime t;
  if (ReadCaptureTime(line->cameraDate, &t) != CaptureField::kNone) return false;
  const size_t cameraAt = offsetEnd + 2 + 19;
  // The camera may be missing altogether, but whatever follows the date must start with the gap.
  if (text.size() > cameraAt && text.compare(cameraAt, 2, kGap) != 0) return false;
  line->name = text.substr(0, nameEnd);
  line->camera = text.size() > cameraAt ? text.substr(cameraAt + 2) : "";
  return true;
}

// A root journal's line: "<span>  <camera>".
std::string IndexLine(const ClockCorrection& correction) {
  return ClockOffsetText(correction.seconds) + kGap + correction.CameraText() + "\n";
}

}  // namespace

// The name must hold no double blank, or ReadLine would cut it short; the camera may, being the
// last field.
std::string FormatClockRecordLine(const ClockRecordLine& line) {
  return line.name + kGap + ClockOffsetText(line.seconds) + kGap + std::string(line.cameraDate, 19) + kGap +
         line.camera + "\n";
}

std::vector<ClockRecordLine> ParseClockRecord(const std::string& text) {
  std::vector<ClockRecordLine> lines;
  for (const std::string& whole : WholeLines(text)) {
    ClockRecordLine line;
    if (ReadLine(whole, &line)) lines.push_back(line);
  }
  return lines;
}

bool IsClockRecordFileName(const char* name) { return std::strcmp(name, kClockRecordName) == 0 || IsJournalName(name); }

std::map<std::string, ClockRecordLine> ReadClockRecords(const std::string& folder) {
  std::map<std::string, ClockRecordLine> records;
  for (const ClockRecordLine& line : ParseClockRecord(ReadWhole(InFolder(folder, kClockRecordName)))) {
    // emplace keeps the entry already there, so the union must be read before the journals.
    records.emplace(line.name, line);
  }
  for (const std::string& journal : JournalsIn(folder)) {
    for (const ClockRecordLine& line : ParseClockRecord(ReadWhole(InFolder(folder, journal)))) {
      records.emplace(line.name, line);
    }
  }
  return records;
}

std::vector<int64_t> ReadRecordedCorrections(const std::string& root) {
  std::vector<int64_t> spans;
  for (const std::string& journal : JournalsIn(root)) {
    for (const std::string& line : WholeLines(ReadWhole(InFolder(root, journal)))) {
      int64_t seconds = 0;
      std::string error;
      if (ParseClockOffset(line.substr(0, line.find(kGap)).c_str(), &seconds, &error)) spans.push_back(seconds);
    }
  }
  return spans;
}

const std::string& ClockRecordWriter::JournalName() {
  if (journal_.empty()) {
    const std::string temp = os::CopyTempName(os::ThisCopyOwner(), 0);
    const size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
    // Undoes what IsJournalName does: the owner's fields are cut out of a temporary name made with
    // counter 0, whose ending kTempSuffix must match in length.
    journal_ = kJournalPrefix + temp.substr(prefix, temp.size() - prefix - suffix) + kJournalSuffix;
  }
  return journal_;
}

bool ClockRecordWriter::Index(const std::string& root, const ClockCorrection& correction, os::Error* error) {
  // After one success later calls return at once, whatever root or correction they pass; after a
  // failure the next call tries again.
  if (indexed_) return true;
  indexed_ = os::AppendDurably(InFolder(root, JournalName()).c_str(), IndexLine(correction), error);
  return indexed_;
}

bool ClockRecordWriter::Record(const std::string& folder, const std::vector<ClockRecordLine>& lines, os::Error* error) {
  if (lines.empty()) return true;
  std::string text;
  for (const ClockRecordLine& line : lines) text += FormatClockRecordLine(line);
  if (!os::AppendDurably(InFolder(folder, JournalName()).c_str(), text, error)) return false;
  // Another run replacing the union at once may leave it without these
  // lines; a look after each write writes them in again, and readers take
  // the journals too.
  for (int pass = 0; pass < 4; ++pass) {
    const std::string shown = ReadWhole(InFolder(folder, kClockRecordName));
    const std::map<std::string, ClockRecordLine> all = ReadClockRecords(folder);
    std::string whole;
    for (const auto& record : all) whole += FormatClockRecordLine(record.second);
    // Usually the first pass writes and the second finds nothing to change. The comparison works
    // because the map lists the records by name, so equal records give equal text.
    if (whole == shown || !os::ReplaceDurably(folder.c_str(), kClockRecordName, whole)) break;
  }
  return true;
}
