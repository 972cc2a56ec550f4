// Names that the ANSI code page can't hold exactly, under whichever code
// page the test runs in (a Western one, and the Japanese one): no such name
// may be taken for another file, nor place the archive in another folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app_path.h"
#include "drop.h"
#include "filing.h"
#include "jpeg_fixture.h"
#include "os.h"
#include "seam_settings.h"
#include "test_archive.h"
#include "walker.h"

using testing_support::Contents;
using testing_support::MakeFolders;
using testing_support::MakePhoto;
using testing_support::TempDir;
using testing_support::TestArchive;
using testing_support::UseProgramPath;
using testing_support::UseShortNames;

namespace {

std::wstring Widen(const std::string& ansi) {
  wchar_t wide[MAX_PATH];
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, MAX_PATH);
  return n > 0 ? std::wstring(wide) : std::wstring();
}

bool WriteWide(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  CloseHandle(h);
  return ok;
}

// Opens a path of either width for its identity alone.
template <typename Open, typename Char>
bool Identify(Open open, const Char* path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = open(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(h, info) != FALSE;
  CloseHandle(h);
  return ok;
}

bool SameFile(const char* ansiPath, const wchar_t* widePath) {
  BY_HANDLE_FILE_INFORMATION a, b;
  return Identify(CreateFileA, ansiPath, &a) && Identify(CreateFileW, widePath, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// A best fit would read "café" as "cafe" (Japanese code page) and "日本" as
// "??" (Western one); each name here must still reach its own file.
TEST(AnsiNames, EntriesTheCodePageCantHoldAreWalkedByTheirShortNames) {
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  ASSERT_TRUE(MakeFolders(drop));
  struct Entry {
    const wchar_t* name;
    const char* date;
    const char* filedAs;  // nullptr: passed over
  };
  const Entry entries[] = {
      {L"caf\u00e9\u65e5\u672c.jpg", "2001:01:01 00:00:00", "2001/01/01/20010101-000000-00.jpg"},
      {L"cafe\u65e5\u672c.jpg", "2002:01:01 00:00:00", "2002/01/01/20020101-000000-00.jpg"},
      {L"caf\u00e9.jpg", "2003:01:01 00:00:00", "2003/01/01/20030101-000000-00.jpg"},
      {L"cafe.jpg", "2004:01:01 00:00:00", "2004/01/01/20040101-000000-00.jpg"},
      {L"\u65e5\u672c.jpg", "2005:01:01 00:00:00", "2005/01/01/20050101-000000-00.jpg"},
      {L".caf\u00e9\u65e5\u672c.jpg", "2006:01:01 00:00:00", nullptr},  // a dot-name in any code page
  };
  for (const Entry& e : entries) ASSERT_TRUE(WriteWide(Widen(drop) + L"\\" + e.name, MakePhoto(e.date)));

  std::vector<char> buffer(drop.begin(), drop.end());
  buffer.push_back('\0');
  {
    ScopedDrop scope(archive.Settings());
    ProcessPath(buffer.data());
  }

  size_t expected = 0;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.date);
    if (!e.filedAs) continue;
    ++expected;
    EXPECT_EQ(Contents(archive.At(e.filedAs)), MakePhoto(e.date));
  }
  EXPECT_EQ(archive.CountFiles(), expected);
  EXPECT_EQ(archive.filed.size(), expected);
}

// Takes no short names for as long as it lives, as a volume that keeps none.
struct NoShortNames {
  NoShortNames() { UseShortNames(false); }
  ~NoShortNames() { UseShortNames(true); }
};

// Hangul and an emoji are in no ANSI code page the tests run under.
const wchar_t kKorean[] = L"\uc0ac\uc9c4";
const wchar_t kEmoji[] = L"\xd83d\xdcf7";

// Where the volume keeps no short names, an entry the code page can't hold
// has no name an ANSI call takes: it fails with its own reason, reported,
// and a folder so named fails once, its photos never filed in silence nor
// through a stand-in name.
TEST(AnsiNames, WithoutShortNamesAnEntryTheCodePageCantHoldFailsWithItsReason) {
  const NoShortNames noShortNames;
  TestArchive archive;
  const std::string drop = archive.dir() / "drop";
  ASSERT_TRUE(MakeFolders(drop));
  const std::wstring wideDrop = Widen(drop);
  struct Entry {
    std::wstring name;
    const char* date;
    bool reachable;
  };
  const std::wstring inFolder = std::wstring(kKorean) + L" folder\\inside.jpg";
  const Entry entries[] = {
      {std::wstring(kKorean) + L".jpg", "2001:01:01 00:00:00", false},
      {std::wstring(kEmoji) + L" trip.jpg", "2002:01:01 00:00:00", false},
      {inFolder, "2003:01:01 00:00:00", false},
      {L"plain.jpg", "2004:01:01 00:00:00", true},
  };
  ASSERT_TRUE(CreateDirectoryW((wideDrop + L"\\" + kKorean + L" folder").c_str(), nullptr));
  for (const Entry& e : entries) ASSERT_TRUE(WriteWide(wideDrop + L"\\" + e.name, MakePhoto(e.date)));

  std::vector<char> buffer(drop.begin(), drop.end());
  buffer.push_back('\0');
  {
    ScopedDrop scope(archive.Settings());
    ProcessPath(buffer.data());
  }

  size_t failed = 0;
  for (const TestArchive::Filed& f : archive.filed) {
    SCOPED_TRACE(f.path);
    // The walk lowers the drive letter.
    EXPECT_EQ(f.path.compare(1, drop.size(), drop.substr(1) + "\\"), 0);
    if (f.outcome == FilingOutcome::kFailed) {
      ++failed;
      EXPECT_EQ(f.reason, FilingReason::kNameNotRepresentable);
    }
  }
  EXPECT_EQ(failed, 3u);  // the two files and the folder
  EXPECT_EQ(archive.CountFiles(), 1u);
  EXPECT_EQ(Contents(archive.At("2004/01/01/20040101-000000-00.jpg")), MakePhoto("2004:01:01 00:00:00"));
}

// A dropped name reaches the engine only exact in the code page, or by its
// short form where the volume has one: either leads to the very file. With
// neither it is reported failed with its reason, under a name that only
// shows it.
TEST(AnsiNames, ADroppedNameIsExactOrItsShortFormOrFailsWithItsReason) {
  TempDir dir;
  const std::wstring folder = Widen(dir.path());
  struct Case {
    std::wstring name;
    bool shortNames;
    bool reached;
  };
  const Case cases[] = {
      {L"plain name.jpg", true, true},
      {L"plain name.jpg", false, true},
      {std::wstring(kKorean) + L" long name.jpg", true, true},
      {std::wstring(kEmoji) + L" long name.jpg", true, true},
      {std::wstring(kKorean) + L" long name.jpg", false, false},
      {std::wstring(kEmoji) + L" long name.jpg", false, false},
  };
  for (const Case& c : cases) {
    const std::wstring path = folder + L"\\" + c.name;
    SCOPED_TRACE(std::string(c.shortNames ? "short names, " : "no short names, ") + std::to_string(path.size()));
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      ASSERT_TRUE(WriteWide(path, "x"));
    }
    UseShortNames(c.shortNames);
    std::string text;
    const bool reached = os::ExactPathText(path.c_str(), &text);
    UseShortNames(true);
    ASSERT_EQ(reached, c.reached) << text;
    if (reached) {
      EXPECT_TRUE(SameFile(text.c_str(), path.c_str())) << text;
      continue;
    }
    EXPECT_EQ(text.compare(0, dir.path().size() + 1, dir.path() + "\\"), 0) << text;
    TestArchive archive;
    {
      ScopedDrop scope(archive.Settings());
      ProcessUnreachablePath(text.c_str());
    }
    ASSERT_EQ(archive.filed.size(), 1u);
    EXPECT_EQ(archive.filed[0].path, text);
    EXPECT_EQ(archive.filed[0].outcome, FilingOutcome::kFailed);
    EXPECT_EQ(archive.filed[0].reason, FilingReason::kNameNotRepresentable);
    EXPECT_EQ(archive.CountFiles(), 0u);
  }
}

// In the Japanese code page 表 is 0x95 0x5C: its trail byte has the value of
// a backslash and is none.
TEST(AnsiNames, TheProgramFolderEndsAtItsLastRealBackslash) {
  if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese code page";
  TestArchive archive(false);
  const std::string folder = archive.dir() / "\x95\x5C";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  UseProgramPath((folder + "\\\x95\x5C.exe").c_str());

  char joined[kPathBufferSize];
  ASSERT_TRUE(MakeAppPath("photo", joined));
  EXPECT_EQ(std::string(joined), folder + "\\photo");
  ASSERT_TRUE(EnsureFolder("photo"));
  std::string source = archive.Source("p.jpg", MakePhoto("2013:07:05 09:08:07"));
  EXPECT_TRUE(FilePhoto(source.c_str()));
  EXPECT_EQ(Contents(folder + "\\photo\\2013\\07\\05\\20130705-090807-00.jpg"), Contents(source));
}

// Run by itself below, from a folder that no code page holds. Wherever it
// runs, the program path it gets must lead to this very program, or there
// must be none.
TEST(AnsiNames, TheProgramPathLeadsToThisProgramOrIsNone) {
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  char path[kPathBufferSize];
  if (os::GetProgramPath(path, sizeof path)) {
    EXPECT_TRUE(SameFile(path, self)) << "the program path leads elsewhere: " << path;
  } else {
    // None: the archive operations fail, which is sound.
    char joined[kPathBufferSize];
    EXPECT_FALSE(MakeAppPath("photo", joined));
  }
}

TEST(AnsiNames, FromAFolderNoCodePageHoldsTheProgramPathIsExactOrNone) {
  TempDir dir;
  const std::wstring folder = Widen(dir.path()) + L"\\caf\u00e9\u65e5\u672c";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const std::wstring child = folder + L"\\child.exe";
  ASSERT_TRUE(CopyFileW(self, child.c_str(), TRUE));

  std::wstring command = L"\"" + child + L"\" --gtest_filter=AnsiNames.TheProgramPathLeadsToThisProgramOrIsNone";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(child.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process));
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, 0u);
  DeleteFileW(child.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
