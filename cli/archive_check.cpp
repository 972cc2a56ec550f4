#include "archive_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive_name.h"
#include "byte_source.h"
#include "exif_date.h"
#include "file_closer.h"
#include "file_compare.h"
#include "jpeg_scan.h"
#include "os.h"

namespace {

constexpr size_t kReadBlock = 64 * 1024;
constexpr int kDayDepth = 3;  // root/YYYY/MM/DD

// The date field that names the folders at each depth below the root.
constexpr CaptureField kFolderFields[kDayDepth] = {CaptureField::kYear, CaptureField::kMonth, CaptureField::kDay};

// Hands the bytes that the EXIF reader takes on to the structure scan as
// well, so that the photo is read once, front to back.
class ScannedFileSource : public ByteSource {
 public:
  ScannedFileSource(FILE* file, JpegScan* scan) : file_(file), scan_(scan) {}
  size_t Read(void* buffer, size_t size, size_t count) override {
    size_t arrived = std::fread(buffer, size, count, file_);
    scan_->Feed(static_cast<const unsigned char*>(buffer), arrived * size);
    return arrived;
  }

 private:
  FILE* file_;
  JpegScan* scan_;
};

// One photo of a day folder, kept until the folder is done so that photos
// of one second can be compared.
struct DayPhoto {
  std::string path;
  std::string second;  // "YYYYMMDD-HHMMSS"
  uint64_t size;
};

// Names that Windows Explorer and macOS's Finder write into any folder they
// show, and the folder that fsck keeps at a volume's root.
bool IsSystemEntry(const std::string& name, int depth, bool folder) {
  if (folder) return depth == 0 && name == "lost+found";
  static const char* const kSystemFiles[] = {"thumbs.db", "desktop.ini", ".ds_store"};
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* system : kSystemFiles) {
    if (lower == system) return true;
  }
  return false;
}

class ArchiveChecker {
 public:
  ArchiveChecker(bool everyFile, ArchiveCheckListener listener, void* context, ArchiveCheckProgress progress)
      : everyFile_(everyFile), listener_(listener), context_(context), progress_(progress) {}

  void CheckFolder(const std::string& folder, const std::string& below, int depth);
  const ArchiveCheckTotals& Totals() const { return totals_; }

 private:
  void CheckEntry(const std::string& folder, const std::string& below, const std::string& name, int depth,
                  std::vector<DayPhoto>* day);
  // Reads one photo to its end; false when a problem was told.
  bool CheckPhoto(const std::string& path, const CaptureTime& named, uint64_t* size);
  void CheckSameSecond(std::vector<DayPhoto>* day);
  void Tell(const std::string& path, ArchiveProblem problem, const std::string& detail = "");

  bool everyFile_;
  ArchiveCheckListener listener_;
  void* context_;
  ArchiveCheckProgress progress_;
  ArchiveCheckTotals totals_;
};

std::vector<std::string> SortedNames(const std::string& folder, bool* listed) {
  std::vector<std::string> names;
  std::string pattern = folder + os::kSeparator + "*.*";
  os::FolderSearch search;
  if (search.Start(pattern.c_str())) {
    bool more;
    do {
      more = search.Next();
      std::string name = search.Name();
      if (!name.empty() && name != "." && name != "..") names.push_back(name);
    } while (more);
  }
  *listed = !search.Failed();
  std::sort(names.begin(), names.end());
  return names;
}

void ArchiveChecker::CheckFolder(const std::string& folder, const std::string& below, int depth) {
  bool listed;
  std::vector<std::string> names = SortedNames(folder, &listed);
  if (!listed) {
    Tell(folder, ArchiveProblem::kUnreadable, "cannot be listed");
    return;
  }
  if (depth == kDayDepth) ++totals_.dayFolders;
  std::vector<DayPhoto> day;
  for (const std::string& name : names) CheckEntry(folder, below, name, depth, &day);
  CheckSameSecond(&day);
}

void ArchiveChecker::CheckEntry(const std::string& folder, const std::string& below, const std::string& name,
                                int depth, std::vector<DayPhoto>* day) {
  std::string path = folder + os::kSeparator + name;
  std::string relative = below.empty() ? name : below + '/' + name;
  bool isFolder = os::IsFolder(path.c_str());
  if (IsSystemEntry(name, depth, isFolder)) {
    Tell(path, ArchiveProblem::kSystemEntry, isFolder ? "the file system's repair folder, not a problem" : "written by Explorer or Finder, not a problem");
    return;
  }
  if (isFolder) {
    if (depth < kDayDepth && IsDateFolderName(name.c_str(), kFolderFields[depth])) {
      CheckFolder(path, relative, depth + 1);
    } else {
      Tell(path, ArchiveProblem::kStrayFolder);
    }
    return;
  }
  if (os::IsCopyTempName(name.c_str())) {
    Tell(path, ArchiveProblem::kTemporaryFile);
    return;
  }
  CaptureTime named;
  int number;
  std::string extension;
  if (depth != kDayDepth || !ParseArchiveFileName(name.c_str(), &named, &number, &extension) ||
      extension != kJpegArchiveExtension) {
    Tell(path, ArchiveProblem::kStrayFile, depth != kDayDepth ? "outside a day folder" : "");
    return;
  }
  char expected[64];
  FormatArchiveName(named, number, extension.c_str(), '/', true, expected, sizeof expected);
  if (relative != expected) {
    Tell(path, ArchiveProblem::kMisplaced, std::string("belongs in ") + std::string(expected, 10));
    return;
  }
  ++totals_.photos;
  uint64_t size = 0;
  bool good = CheckPhoto(path, named, &size);
  if (progress_) progress_(size, context_);
  if (size > 0) day->push_back({path, name.substr(0, 15), size});
  if (good && everyFile_) Tell(path, ArchiveProblem::kNone);
}

bool ArchiveChecker::CheckPhoto(const std::string& path, const CaptureTime& named, uint64_t* size) {
  os::OpenStatus status;
  FilePtr file(os::OpenRead(path.c_str(), &status));
  if (!file) {
    if (status == os::OpenStatus::kNotRegular) {
      Tell(path, ArchiveProblem::kStrayFile, "not a regular file");
    } else {
      char message[256];
      os::DescribeLastError(message, sizeof message);
      Tell(path, ArchiveProblem::kUnreadable, message);
    }
    return false;
  }
  std::setvbuf(file.get(), nullptr, _IOFBF, kReadBlock);
  JpegScan scan;
  ScannedFileSource source(file.get(), &scan);
  CExifDate exif(source);
  std::unique_ptr<unsigned char[]> block(new unsigned char[kReadBlock]);
  while (!scan.Settled()) {
    size_t n = std::fread(block.get(), 1, kReadBlock, file.get());
    if (n == 0) break;
    scan.Feed(block.get(), n);
  }
  if (std::ferror(file.get())) {
    char message[256];
    os::DescribeLastError(message, sizeof message);
    Tell(path, ArchiveProblem::kUnreadable, message);
    return false;
  }
  file.reset();
  if (!os::GetFileSize(path.c_str(), size)) *size = scan.Offset();

  uint64_t before = totals_.problems;
  if (*size == 0) {
    Tell(path, ArchiveProblem::kEmpty);
    return false;
  }
  if (scan.Shape() == JpegShape::kCutShort) {
    Tell(path, ArchiveProblem::kCutShort, "no end-of-image marker in its " + std::to_string(*size) + " bytes");
  } else if (scan.Shape() == JpegShape::kMalformed) {
    Tell(path, ArchiveProblem::kMalformed, "breaks at byte " + std::to_string(scan.Offset()));
  }
  CaptureTime exifTime;
  CaptureField badField = exif.m_bFound ? ReadCaptureTime(exif.m_szDate, &exifTime) : CaptureField::kNone;
  if (!exif.m_bFound) {
    Tell(path, ArchiveProblem::kNoCaptureDate);
  } else if (badField != CaptureField::kNone) {
    Tell(path, ArchiveProblem::kDateOutOfRange, DescribeBadField(exif.m_szDate, exifTime, badField));
  } else if (!(exifTime == named)) {
    Tell(path, ArchiveProblem::kDateDiffers, std::string("EXIF date ") + exif.m_szDate);
  }
  return totals_.problems == before;
}

void ArchiveChecker::CheckSameSecond(std::vector<DayPhoto>* day) {
  // Names sort by second, so photos of one second stand together.
  for (size_t first = 0; first < day->size();) {
    size_t end = first;
    while (end < day->size() && (*day)[end].second == (*day)[first].second) ++end;
    for (size_t later = first + 1; later < end; ++later) {
      for (size_t earlier = first; earlier < later; ++earlier) {
        const DayPhoto& a = (*day)[earlier];
        const DayPhoto& b = (*day)[later];
        if (a.size == b.size && CompareFiles(a.path.c_str(), b.path.c_str()) == 0) {
          Tell(b.path, ArchiveProblem::kDuplicate, "same bytes as " + a.path);
          break;
        }
      }
    }
    first = end;
  }
}

void ArchiveChecker::Tell(const std::string& path, ArchiveProblem problem, const std::string& detail) {
  if (IsNote(problem)) {
    ++totals_.notes;
  } else if (problem != ArchiveProblem::kNone) {
    ++totals_.problems;
  }
  ArchiveFinding finding{path.c_str(), problem, detail.c_str()};
  listener_(finding, context_);
}

}  // namespace

const char* ArchiveProblemText(ArchiveProblem problem) {
  switch (problem) {
    case ArchiveProblem::kNone: return "ok";
    case ArchiveProblem::kStrayFolder: return "stray folder";
    case ArchiveProblem::kStrayFile: return "stray file";
    case ArchiveProblem::kTemporaryFile: return "temporary file left behind";
    case ArchiveProblem::kMisplaced: return "in the wrong date folder";
    case ArchiveProblem::kEmpty: return "empty file";
    case ArchiveProblem::kCutShort: return "cut short";
    case ArchiveProblem::kMalformed: return "not a whole JPEG";
    case ArchiveProblem::kNoCaptureDate: return "no EXIF capture date";
    case ArchiveProblem::kDateOutOfRange: return "EXIF capture date out of range";
    case ArchiveProblem::kDateDiffers: return "name's date differs from its EXIF date";
    case ArchiveProblem::kDuplicate: return "duplicate";
    case ArchiveProblem::kUnreadable: return "unreadable";
    case ArchiveProblem::kSystemEntry: return "note";
  }
  return "unknown";
}

bool IsNote(ArchiveProblem problem) { return problem == ArchiveProblem::kSystemEntry; }

ArchiveCheckTotals CheckArchive(const char* root, bool everyFile, ArchiveCheckListener listener, void* context,
                                ArchiveCheckProgress progress) {
  ArchiveChecker checker(everyFile, listener, context, progress);
  checker.CheckFolder(root, "", 0);
  return checker.Totals();
}
