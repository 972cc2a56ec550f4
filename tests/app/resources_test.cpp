// The program's resources, read back from the built Zorvane.exe with the
// system's own resource calls and compared with the tables the program is
// specified with. Texts are compared as UTF-16, so the check does not
// depend on the code page the test runs in.
//
// ZORVANE_EXE names the program (a Unix path is taken as drive Z:).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "resource_reader.h"

namespace {

constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Loads the program once for the suite. If that fails, module_ stays null and SetUp fails each
// test; passed on, a null module would make the resource calls look in the test program itself.
class ResourcesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* exe = std::getenv("ZORVANE_EXE");
    ASSERT_NE(exe, nullptr) << "ZORVANE_EXE is not set";
    path_ = res::WindowsPath(exe);
    // Mapped as data: none of its code runs and its imports are not loaded, while the resource
    // calls still work on the handle.
    module_ = ::LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << "cannot load " << exe;
  }
  static void TearDownTestSuite() {
    if (module_ != nullptr) ::FreeLibrary(module_);
    module_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(module_, nullptr); }

  // Kept next to the handle because the version record is read by path, not from the loaded
  // module.
  static std::wstring path_;
  static HMODULE module_;
};

std::wstring ResourcesTest::path_;
HMODULE ResourcesTest::module_ = nullptr;

struct StringEntry {
  UINT id;
  const char* utf8;
};

// Ids from 57344 (0xE000) up are the framework's own range, while 100 and 128 are set in
// res/resource.h. Entry 128 holds seven fields parted by newlines, some of them empty, so a
// newline lost there moves the later fields.
const StringEntry kStrings[] = {
    {100, u8"OLE の初期化に失敗しました。OLE ライブラリのバージョンが正しいことを確認してください。"},
    {128, "Zorvane\n\nZorvane\n\n\nZorvane.Document\nZorvane.Document"},
    {57344, "Zorvane"},
    {57345, u8"レディ"},
    {57600, u8"新規にファイルを作成\n新規ファイル"},
    {57601, u8"既存のファイルを開く\n開く"},
    {57602, u8"作業中のファイルを閉じる\n閉じる"},
    {57603, u8"作業中のファイルを上書きして保存\n保存"},
    {57604, u8"作業中のファイルを新しい名前で保存\n名前をつけて保存"},
    {57616, u8"指定のファイルを開く"}, {57617, u8"指定のファイルを開く"},
    {57618, u8"指定のファイルを開く"}, {57619, u8"指定のファイルを開く"},
    {57620, u8"指定のファイルを開く"}, {57621, u8"指定のファイルを開く"},
    {57622, u8"指定のファイルを開く"}, {57623, u8"指定のファイルを開く"},
    {57624, u8"指定のファイルを開く"}, {57625, u8"指定のファイルを開く"},
    {57626, u8"指定のファイルを開く"}, {57627, u8"指定のファイルを開く"},
    {57628, u8"指定のファイルを開く"}, {57629, u8"指定のファイルを開く"},
    {57630, u8"指定のファイルを開く"}, {57631, u8"指定のファイルを開く"},
    {57632, u8"選択範囲を消去\n消去"},
    {57633, u8"すべて消去\nすべて消去"},
    {57634, u8"選択範囲をコピーしてクリップボードに保存\n保存"},
    {57635, u8"選択範囲を切り取ってクリップボードに保存\n切り取り"},
    {57636, u8"指定した文字列の検索\n検索"},
    {57637, u8"クリップボードの内容を貼り付け\n貼り付け"},
    {57640, u8"直前に行った動作を繰り返す\n繰り返し"},
    {57641, u8"指定した文字列を他の文字列で置換\n置換"},
    {57642, u8"ファイル内のすべてを選択\nすべて選択"},
    {57643, u8"直前に行った動作を元に戻す\n元に戻す"},
    {57644, u8"取り消した操作をやり直す\nやり直す"},
    {57653, u8"作業中のウィンドウを分割\n分割"},
    {57664, u8"プログラム情報、バージョン、著作権を表示します。\nバージョン情報"},
    {57665, u8"アプリケーションを終了し、ファイルの保存を指示\\終了"},
    {57680, u8"次のウィンドウに切り替える\n次のペイン"},
    {57681, u8"前のウィンドウに切り替える\n前のペイン"},
    // The framework's own text for a document without a file.
    {61184, u8"無題"},
};

TEST_F(ResourcesTest, EveryStringHasItsExactTextInTheJapaneseTable) {
  for (const StringEntry& entry : kStrings) {
    SCOPED_TRACE(entry.id);
    // Strings are stored in blocks of 16, numbered id / 16 + 1: 100 is in block 7, 128 in 9 and
    // 57344 in 3585. LoadString takes no language, so this lookup is what shows that the block is
    // there in Japanese.
    EXPECT_NE(::FindResourceExW(module_, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(entry.id / 16 + 1),
                                kJapanese),
              nullptr);
    EXPECT_EQ(res::LoadStringExact(module_, entry.id), res::Utf16(entry.utf8));
  }
}

TEST_F(ResourcesTest, EveryResourceIsJapaneseExceptTheOneEnglishManifest) {
  std::vector<res::ResourceKey> keys = res::ListResources(module_);
  ASSERT_FALSE(keys.empty());
  int manifests = 0;
  for (const res::ResourceKey& key : keys) {
    SCOPED_TRACE(key.Describe());
    // Type 24 is the manifest. Counting it as well catches a missing or second one, which the
    // checks on single keys would let pass.
    if (key.type == L"#24") {
      ++manifests;
      EXPECT_EQ(key.name, L"#1");
      EXPECT_EQ(key.language, kEnglishUs);
    } else {
      EXPECT_EQ(key.language, kJapanese);
    }
  }
  EXPECT_EQ(manifests, 1);
}

TEST_F(ResourcesTest, MenuHasTheTwoPopupsWithOneCommandEach) {
  HMENU menu = ::LoadMenuW(module_, MAKEINTRESOURCEW(128));
  ASSERT_NE(menu, nullptr);
  struct Popup {
    const char* text;
    const char* item;
    UINT command;
  };
  const Popup expected[] = {
      {u8"ファイル(&F)", u8"アプリケーションの終了(&X)", 57665},
      {u8"ヘルプ(&H)", u8"バージョン情報 Zorvane(&A)...", 57664},
  };
  // Asserted, not expected, because the loop indexes both the menu and the table by this count.
  ASSERT_EQ(::GetMenuItemCount(menu), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(res::MenuText(menu, i), res::Utf16(expected[i].text));
    // The popup belongs to the menu and goes with it, so only the menu is destroyed at the end.
    HMENU popup = ::GetSubMenu(menu, i);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(::GetMenuItemCount(popup), 1);
    EXPECT_EQ(res::MenuText(popup, 0), res::Utf16(expected[i].item));
    EXPECT_EQ(::GetMenuItemID(popup, 0), expected[i].command);
  }
  ::DestroyMenu(menu);
}

TEST_F(ResourcesTest, AcceleratorsAreTheThirteenVirtualKeysInOrder) {
  HACCEL table = ::LoadAcceleratorsW(module_, MAKEINTRESOURCEW(128));
  ASSERT_NE(table, nullptr);
  // Compared by position, so reordering the table fails the test too. With FVIRTKEY the letters
  // stand for keys, not characters, and several commands have two entries: 57643 is both Ctrl+Z
  // and Alt+Backspace.
  const ACCEL expected[] = {
      {FVIRTKEY | FCONTROL, 'N', 57600},     {FVIRTKEY | FCONTROL, 'O', 57601},
      {FVIRTKEY | FCONTROL, 'S', 57603},     {FVIRTKEY | FCONTROL, 'Z', 57643},
      {FVIRTKEY | FCONTROL, 'X', 57635},     {FVIRTKEY | FCONTROL, 'C', 57634},
      {FVIRTKEY | FCONTROL, 'V', 57637},     {FVIRTKEY | FALT, VK_BACK, 57643},
      {FVIRTKEY | FSHIFT, VK_DELETE, 57635}, {FVIRTKEY | FCONTROL, VK_INSERT, 57634},
      {FVIRTKEY | FSHIFT, VK_INSERT, 57637}, {FVIRTKEY, VK_F6, 57680},
      {FVIRTKEY | FSHIFT, VK_F6, 57681},
  };
  // Without a buffer the call returns the number of entries; the 13 also bounds the reads of
  // expected.
  const int count = ::CopyAcceleratorTableW(table, nullptr, 0);
  ASSERT_EQ(count, 13);
  std::vector<ACCEL> actual(static_cast<size_t>(count));
  ASSERT_EQ(::CopyAcceleratorTableW(table, actual.data(), count), count);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].fVirt, expected[i].fVirt);
    EXPECT_EQ(actual[i].key, expected[i].key);
    EXPECT_EQ(actual[i].cmd, expected[i].cmd);
  }
  ::DestroyAcceleratorTable(table);
}

// Shared by both dialog tests. Weight 0 leaves the weight to the system and charset 1 is
// DEFAULT_CHARSET.
void ExpectFont(const res::DialogTemplate& dialog) {
  EXPECT_EQ(dialog.pointSize, 9);
  EXPECT_EQ(dialog.weight, 0);
  EXPECT_EQ(dialog.italic, 0);
  EXPECT_EQ(dialog.charset, 1);
  EXPECT_EQ(dialog.typeface, L"MS UI Gothic");
}

TEST_F(ResourcesTest, AboutBoxTemplateHasItsFrameFontAndFourControls) {
  res::DialogTemplate dialog;
  ASSERT_TRUE(res::ReadDialog(module_, 100, kJapanese, &dialog));
  // The whole style word is compared, so a bit added or lost by the resource compiler's defaults
  // shows up as well.
  EXPECT_EQ(dialog.style, static_cast<DWORD>(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU |
                                             DS_SETFONT));
  EXPECT_EQ(dialog.exStyle, 0u);
  EXPECT_EQ(std::make_tuple(dialog.x, dialog.y, dialog.cx, dialog.cy),
            std::make_tuple(0, 0, 170, 62));
  EXPECT_EQ(dialog.title, res::Utf16(u8"バージョン情報 Zorvane"));
  ExpectFont(dialog);

  struct ExpectedItem {
    DWORD style;
    int x, y, cx, cy;
    DWORD id;
    WORD classOrdinal;
    const wchar_t* title;  // nullptr: any text
    WORD titleOrdinal;
  };
  const DWORD kVisibleChild = WS_CHILD | WS_VISIBLE;
  // In template order, which is also the tab order. The ids 0xFFFFFFFF are -1, the usual id of
  // static controls that are never addressed. The icon's title is the ordinal 128, so its text is
  // empty, and Version 1.0 repeats ZORVANE_VERSION_SHORT_TEXT by hand and must change with it.
  const ExpectedItem expected[] = {
      {kVisibleChild | SS_ICON, 14, 14, 20, 20, 0xFFFFFFFF, 0x0082, L"", 128},
      {kVisibleChild | SS_LEFT | SS_NOPREFIX | WS_GROUP, 42, 14, 114, 8, 0xFFFFFFFF, 0x0082,
       L"Zorvane, Version 1.0", 0},
      {kVisibleChild | SS_LEFT | WS_GROUP, 42, 26, 114, 8, 0xFFFFFFFF, 0x0082, nullptr, 0},
      {kVisibleChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 113, 41, 50, 14, IDOK, 0x0080,
       L"OK", 0},
  };
  ASSERT_EQ(dialog.items.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const res::DialogItem& item = dialog.items[i];
    EXPECT_EQ(item.style, expected[i].style);
    EXPECT_EQ(std::make_tuple(item.x, item.y, item.cx, item.cy),
              std::make_tuple(expected[i].x, expected[i].y, expected[i].cx, expected[i].cy));
    EXPECT_EQ(item.id, expected[i].id);
    EXPECT_EQ(item.classOrdinal, expected[i].classOrdinal);
    EXPECT_EQ(item.titleOrdinal, expected[i].titleOrdinal);
    if (expected[i].title != nullptr) {
      EXPECT_EQ(item.title, expected[i].title);
    } else {
      EXPECT_FALSE(item.title.empty());
    }
  }
}

TEST_F(ResourcesTest, FormTemplateIsAnEmptyChildWithTheSetFont) {
  res::DialogTemplate dialog;
  ASSERT_TRUE(res::ReadDialog(module_, 101, kJapanese, &dialog));
  // A form view needs a child template without a caption, since it is placed inside the frame, and
  // the frame carries the title.
  EXPECT_EQ(dialog.style, static_cast<DWORD>(WS_CHILD | DS_SETFONT));
  EXPECT_EQ(dialog.exStyle, 0u);
  EXPECT_EQ(std::make_tuple(dialog.x, dialog.y, dialog.cx, dialog.cy),
            std::make_tuple(0, 0, 221, 208));
  EXPECT_TRUE(dialog.title.empty());
  ExpectFont(dialog);
  EXPECT_TRUE(dialog.items.empty());
}

TEST_F(ResourcesTest, VersionRecordHasTheNumbersTranslationAndTexts) {
  std::vector<BYTE> info = res::ReadVersionInfo(path_);
  ASSERT_FALSE(info.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  // The query for the root block gives the fixed numbers. The pointer leads into info, as those of
  // the later queries do, so info must live to the end of the test.
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  // Each half holds two 16-bit numbers: 0x00010000 is major 1 and minor 0, and 0x00000001 below is
  // patch 0 and build 1, together 1.0.0.1. A new version in res/version.h needs new values here
  // and in the texts below.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, 4u);
  EXPECT_EQ(fixed->dwFileType, 1u);
  EXPECT_EQ(fixed->dwFileSubtype, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &size));
  // Four bytes are one pair of language and code page, so there is just one translation.
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 932);

  const std::pair<const wchar_t*, const wchar_t*> kValues[] = {
      {L"Comments", L"Drop jpeg files into the window."},
      {L"FileDescription", L"Sort jpeg photos by their date in exif record."},
      {L"FileVersion", L"1.0.0.1"},
      {L"InternalName", L"Zorvane.exe"},
      {L"OriginalFilename", L"Zorvane.exe"},
      {L"ProductName", L"Zorvane"},
      {L"ProductVersion", L"1.0.0.1"},
      {L"CompanyName", nullptr},  // any text
      {L"LegalCopyright", nullptr},
  };
  for (const auto& [name, value] : kValues) {
    SCOPED_TRACE(testing::Message() << res::Utf8(name));
    // The block's name is the translation in hex: language 0x0411 and code page 932, which is
    // 0x03A4.
    std::wstring query = std::wstring(L"\\StringFileInfo\\041103a4\\") + name;
    wchar_t* text = nullptr;
    ASSERT_TRUE(::VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text),
                                 &size));
    if (value != nullptr) {
      EXPECT_EQ(std::wstring(text), value);
    } else {
      EXPECT_GT(std::wcslen(text), 0u);
    }
  }
}

TEST_F(ResourcesTest, ManifestAsksOnlyForAsInvoker) {
  std::string manifest = res::ReadBytes(module_, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1),
                                        kEnglishUs);
  ASSERT_FALSE(manifest.empty());
  // A search in the raw text, so the element must keep this spelling and spacing, even where other
  // XML would mean the same.
  EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"),
            std::string::npos);
  // With no dependency on version 6 of the common controls, the program gets the classic, unthemed
  // ones.
  EXPECT_EQ(manifest.find("<dependency"), std::string::npos);
  EXPECT_EQ(manifest.find("Common-Controls"), std::string::npos);
  EXPECT_EQ(manifest.find("<application"), std::string::npos);
}

TEST_F(ResourcesTest, IconGroupsHoldTheirImageSizesAndDepths) {
  using Image = std::tuple<int, int, int>;  // width, height, bits per pixel
  const std::pair<UINT, std::set<Image>> kGroups[] = {
      {128, {{48, 48, 4}, {48, 48, 8}, {48, 48, 24}, {32, 32, 4}, {32, 32, 8}, {32, 32, 24},
             {16, 16, 4}, {16, 16, 8}, {16, 16, 24}}},
      {129, {{32, 32, 4}, {16, 16, 4}}},
  };
  for (const auto& [group, expected] : kGroups) {
    SCOPED_TRACE(group);
    std::vector<res::IconEntry> entries = res::ReadIconGroup(module_, group, kJapanese);
    // listed is what the group directory says and stored what the images' own headers say; both
    // have to match the expected set.
    std::set<Image> listed;
    std::set<Image> stored;
    for (const res::IconEntry& entry : entries) {
      listed.insert({entry.width, entry.height, entry.bitCount});
      // Each image's own header must say what the group says of it.
      std::string image = res::ReadBytes(module_, MAKEINTRESOURCEW(3),
                                         MAKEINTRESOURCEW(entry.id), kJapanese);
      ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
      BITMAPINFOHEADER header;
      std::memcpy(&header, image.data(), sizeof header);
      // An icon's biHeight counts the colour rows and the mask rows together, so a 48 by 48 image
      // has 96 there.
      stored.insert({header.biWidth, header.biHeight / 2, header.biBitCount});
    }
    // Sets drop duplicates, so an image listed twice shows only in this count.
    EXPECT_EQ(entries.size(), expected.size());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(stored, expected);
  }
}

}  // namespace
