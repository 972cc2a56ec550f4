/*
 * Reads strings, menus, dialogs, icons and version data through Win32 calls and hands back copies,
 * so results outlive the module. ListResources walks types, names and languages with nested
 * enumeration callbacks that share one Walk. ReadDialog and ReadIconGroup fetch raw bytes with
 * ReadBytes and parse them field by field with a Cursor, whose error flag stays set after a read
 * past the end, so it is enough to check it after several reads. A missing resource comes back as
 * an empty result, or as false from ReadDialog.
 */
#include "resource_reader.h"

#include <cstring>

namespace res {

std::wstring Utf16(const char* utf8) {
  // The first call asks for the length, which with -1 counts the closing zero. So 0 means failure,
  // here also for invalid UTF-8, and 1 an empty text; both give an empty string. The zero is cut
  // off again at the end.
  int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string Utf8(const std::wstring& text) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::wstring WindowsPath(const char* path) {
  std::wstring out = Utf16(path);
  // An absolute path gets the drive: /build/a.exe becomes Z:\build\a.exe. A relative one only has
  // its slashes turned.
  if (!out.empty() && out[0] == L'/') out = L"Z:" + out;
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return out;
}

std::wstring LoadStringExact(HMODULE module, UINT nID) {
  const wchar_t* text = nullptr;
  // A zero buffer size asks for a pointer to the stored text itself.
  int n = ::LoadStringW(module, nID, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text != nullptr ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

std::wstring MenuText(HMENU menu, int position) {
  wchar_t text[256] = L"";
  ::GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return text;
}

namespace {

std::wstring KeyText(LPCWSTR nameOrId) {
  // A numeric id is stored in the pointer itself and must not be read as text; 24 gives #24.
  if (IS_INTRESOURCE(nameOrId)) {
    return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(nameOrId));
  }
  return nameOrId;
}

// The state of one listing: AddType sets type and AddName sets name before each starts the next
// inner enumeration, so AddLanguage finds both current when it adds a key.
struct Walk {
  std::vector<ResourceKey> keys;
  std::wstring type;
  std::wstring name;
};

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  Walk* walk = reinterpret_cast<Walk*>(param);
  walk->keys.push_back({walk->type, walk->name, language});
  return TRUE;
}

BOOL CALLBACK AddName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
  Walk* walk = reinterpret_cast<Walk*>(param);
  walk->name = KeyText(name);
  ::EnumResourceLanguagesW(module, type, name, &AddLanguage, param);
  return TRUE;
}

BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR param) {
  Walk* walk = reinterpret_cast<Walk*>(param);
  walk->type = KeyText(type);
  ::EnumResourceNamesW(module, type, &AddName, param);
  return TRUE;
}

// Forward reading of a template's WORD-aligned fields.
class Cursor {
 public:
  Cursor(const BYTE* data, size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  template <class T>
  T Read() {
    T value{};
    // A read that does not fit returns zero and does not move, and ok_ is never set back to true.
    if (pos_ + sizeof(T) > size_) {
      ok_ = false;
      return value;
    }
    // Copied, as a field need not be aligned for its type, such as a DWORD after an odd number of
    // WORDs.
    std::memcpy(&value, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }
  std::wstring String() {
    std::wstring out;
    for (WCHAR c = Read<WCHAR>(); ok_ && c != 0; c = Read<WCHAR>()) out += c;
    return out;
  }
  // sz_Or_Ord: 0 (none), 0xFFFF and an ordinal, or a string.
  void NameOrOrdinal(std::wstring* name, WORD* ordinal) {
    // The first word decides the form, and for a string it is already the first character, so it
    // is put in front of the rest.
    WORD first = Read<WORD>();
    *ordinal = 0;
    name->clear();
    if (first == 0) return;
    if (first == 0xFFFF) {
      *ordinal = Read<WORD>();
      return;
    }
    *name += static_cast<wchar_t>(first);
    *name += String();
  }
  // Rounds up to a multiple of 4 from the start of the data: 5 becomes 8, and 8 stays 8.
  void AlignDword() { pos_ = (pos_ + 3) & ~static_cast<size_t>(3); }

 private:
  const BYTE* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

std::string ResourceKey::Describe() const {
  return "type " + Utf8(type) + " name " + Utf8(name) + " language " + std::to_string(language);
}

std::vector<ResourceKey> ListResources(HMODULE module) {
  Walk walk;
  ::EnumResourceTypesW(module, &AddType, reinterpret_cast<LONG_PTR>(&walk));
  return walk.keys;
}

std::string ReadBytes(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  HRSRC found = ::FindResourceExW(module, type, name, language);
  if (found == nullptr) return std::string();
  HGLOBAL loaded = ::LoadResource(module, found);
  const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (data == nullptr) return std::string();
  return std::string(static_cast<const char*>(data), ::SizeofResource(module, found));
}

bool ReadDialog(HMODULE module, UINT nID, WORD language, DialogTemplate* dialog) {
  std::string bytes = ReadBytes(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(nID), language);
  Cursor in(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
  // For a missing dialog the bytes are empty and the first read gives 0, so this also returns
  // false.
  if (in.Read<WORD>() != 1 || in.Read<WORD>() != 0xFFFF) return false;  // version, signature
  in.Read<DWORD>();                                                    // help id
  dialog->exStyle = in.Read<DWORD>();
  dialog->style = in.Read<DWORD>();
  WORD count = in.Read<WORD>();
  dialog->x = in.Read<short>();
  dialog->y = in.Read<short>();
  dialog->cx = in.Read<short>();
  dialog->cy = in.Read<short>();
  std::wstring name;
  WORD ordinal;
  in.NameOrOrdinal(&name, &ordinal);  // menu
  in.NameOrOrdinal(&name, &ordinal);  // window class
  dialog->title = in.String();
  // These fields exist only when the style asks for a font; reading them regardless would shift
  // the items that follow.
  if (dialog->style & (DS_SETFONT | DS_SHELLFONT)) {
    dialog->pointSize = in.Read<WORD>();
    dialog->weight = in.Read<WORD>();
    dialog->italic = in.Read<BYTE>();
    dialog->charset = in.Read<BYTE>();
    dialog->typeface = in.String();
  }
  dialog->items.clear();
  for (WORD i = 0; i < count && in.ok(); ++i) {
    // Each item starts on a DWORD boundary, while the strings and extra data before it can end off
    // one.
    in.AlignDword();
    DialogItem item{};
    in.Read<DWORD>();  // help id
    item.exStyle = in.Read<DWORD>();
    item.style = in.Read<DWORD>();
    item.x = in.Read<short>();
    item.y = in.Read<short>();
    item.cx = in.Read<short>();
    item.cy = in.Read<short>();
    item.id = in.Read<DWORD>();
    in.NameOrOrdinal(&item.className, &item.classOrdinal);
    in.NameOrOrdinal(&item.title, &item.titleOrdinal);
    WORD extra = in.Read<WORD>();
    for (WORD b = 0; b < extra; ++b) in.Read<BYTE>();
    dialog->items.push_back(item);
  }
  return in.ok();
}

std::vector<BYTE> ReadVersionInfo(const std::wstring& path) {
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
  std::vector<BYTE> info(size);
  if (size == 0 || !::GetFileVersionInfoW(path.c_str(), 0, size, info.data())) info.clear();
  return info;
}

std::vector<IconEntry> ReadIconGroup(HMODULE module, UINT nID, WORD language) {
  std::string bytes = ReadBytes(module, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(nID), language);
  Cursor in(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
  std::vector<IconEntry> entries;
  if (in.Read<WORD>() != 0 || in.Read<WORD>() != 1) return entries;  // reserved, type icon
  WORD count = in.Read<WORD>();
  for (WORD i = 0; i < count && in.ok(); ++i) {
    // GRPICONDIRENTRY: 0 in a size byte means 256.
    int width = in.Read<BYTE>();
    int height = in.Read<BYTE>();
    in.Read<BYTE>();   // colour count
    in.Read<BYTE>();   // reserved
    in.Read<WORD>();   // planes
    int bitCount = in.Read<WORD>();
    in.Read<DWORD>();  // bytes
    WORD id = in.Read<WORD>();
    // An entry cut off by the end of the data is left out instead of added with zeros.
    if (in.ok()) {
      entries.push_back({width == 0 ? 256 : width, height == 0 ? 256 : height, bitCount, id});
    }
  }
  return entries;
}

}  // namespace res
