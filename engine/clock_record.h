// The record of clock corrections (clock_correction.h) an archive's names
// were made with, kept as the day folder's sums are (sum_store.h): each run
// appends the lines of what it names into a day folder to a hidden journal
// of its own there, ".zorvane-clock-<host>-<process>-<made>.txt", put on
// disk before the copy is reported; kClockRecordName, the union of itself
// and every journal, replaced whole, is hidden too, so that a day folder
// shows its photos and its manifest alone. A kill
// leaves a journal with at worst a torn last line, never trusted, and two
// runs at once never share a file.
//
// The archive's root holds journals of the same name that list every
// correction a run filed with, written before its first corrected copy, so
// that a later run can look for a photo under each second a correction
// may have moved it to.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "clock_correction.h"
#include "os.h"

constexpr char kClockRecordName[] = ".zorvane-corrections.txt";

// One file named by a corrected time: its bare name, the span its camera's
// time was moved by, that time, and the camera the correction was for.
struct ClockRecordLine {
  std::string name;
  int64_t seconds = 0;
  char cameraDate[20] = {};  // "YYYY:MM:DD HH:MM:SS"
  std::string camera;        // ClockCorrection::CameraText()
};

// "20220701-110000-00.jpg  +01:00  2022:07:01 10:00:00  every camera\n".
std::string FormatClockRecordLine(const ClockRecordLine& line);

// The whole lines of text that are record lines; a last line without its
// line break is left out.
std::vector<ClockRecordLine> ParseClockRecord(const std::string& text);

// True when name (bare) is kClockRecordName or one of the journals.
bool IsClockRecordFileName(const char* name);

// Every line recorded in folder, by name: the union file's, then those only
// in journals (the first line a name was given stands).
std::map<std::string, ClockRecordLine> ReadClockRecords(const std::string& folder);

// The spans of every correction recorded at the archive's root.
std::vector<int64_t> ReadRecordedCorrections(const std::string& root);

// One run's journals.
class ClockRecordWriter {
 public:
  // Lists correction at root, once a run: true once it is on disk.
  bool Index(const std::string& root, const ClockCorrection& correction, os::Error* error);
  // Appends lines to this run's journal in folder, on disk when it answers
  // true, then brings the union file up to date (a failure there leaves the
  // lines in the journal, where every reader finds them).
  bool Record(const std::string& folder, const std::vector<ClockRecordLine>& lines, os::Error* error);

 private:
  const std::string& JournalName();

  std::string journal_;
  bool indexed_ = false;
};
