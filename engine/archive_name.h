// The archive's names: <root>/YYYY/MM/DD/YYYYMMDD-HHMMSS-NN.jpg, made from a
// photo's capture time and its number within that second. One place reads
// the EXIF date text, one formats a name and two read names back (a date
// folder's, a photo's), all on one table of field ranges, so that
// the filing and the archive check can never disagree about the form.
#pragma once

#include <cstddef>
#include <string>

// Sequence numbers of one second: 00 to 99 printed with two digits, then
// 100 to 999 with three.
constexpr int kLastPhotoNumber = 999;

// The years a capture time may name.
constexpr int kFirstCaptureYear = 1950;
constexpr int kLastCaptureYear = 2100;

enum class CaptureField { kYear, kMonth, kDay, kHour, kMinute, kSecond, kCount, kNone = kCount };

struct CaptureTime {
  int fields[static_cast<int>(CaptureField::kCount)];
  int operator[](CaptureField f) const { return fields[static_cast<int>(f)]; }
  bool operator==(const CaptureTime& other) const;
};

// Reads "YYYY:MM:DD HH:MM:SS" (date holds its 19 bytes, zero behind its
// first zero byte) the way the filing does: each field on its own with atoi,
// so leading blanks and one sign are taken and no digits read 0; the
// separators are not looked at. Returns the first field out of range (years
// 1950 to 2100, day 1 to 31 whatever the month), or kNone when all are good.
CaptureField ReadCaptureTime(const char (&date)[20], CaptureTime* time);

// "year", "month", "day", "hour", "minute", "second".
const char* CaptureFieldName(CaptureField field);

// An out-of-range field as ReadCaptureTime read it, with the date text:
// `year 1949 in "1949:12:31 23:59:59"`.
std::string DescribeBadField(const char (&date)[20], const CaptureTime& time, CaptureField field);

// The extension of a JPEG photo's copy, the only kind the window files.
constexpr char kJpegArchiveExtension[] = ".jpg";

// The archive file's path below the root, "YYYY<sep>MM<sep>DD<sep>
// YYYYMMDD-HHMMSS-NN<extension>" (extension with its period, as the kind
// table gives it: ".jpg"), or with folders false its bare file name. False
// when it does not fit in size bytes.
bool FormatArchiveName(const CaptureTime& time, int number, const char* extension, char separator, bool folders,
                       char* name, size_t size);

// Reads a date folder's name back: true only for a name that
// FormatArchiveName gives the folder of field (kYear, kMonth or kDay) for
// some time in range, byte for byte: "2013", "07", "05".
bool IsDateFolderName(const char* name, CaptureField field);

// Reads a bare file name back: true, with the time, number and extension,
// only for a name that FormatArchiveName gives for some time in range,
// number 0 to kLastPhotoNumber and an extension the archive gives some kind
// of file, byte for byte.
bool ParseArchiveFileName(const char* name, CaptureTime* time, int* number, std::string* extension);
