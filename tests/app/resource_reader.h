// Reading a program's resources back through the system's own calls, for
// tests. Everything is returned as UTF-16 or raw bytes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace res {

std::wstring Utf16(const char* utf8);
std::string Utf8(const std::wstring& text);
// A Unix path (as CMake knows the program) is on Wine's drive Z:.
std::wstring WindowsPath(const char* path);

// String nID exactly as stored, without the copy's length limit.
std::wstring LoadStringExact(HMODULE module, UINT nID);
std::wstring MenuText(HMENU menu, int position);

struct ResourceKey {
  std::wstring type;  // "#<n>" for a numbered type
  std::wstring name;  // "#<n>" for a numbered name
  WORD language;
  std::string Describe() const;
};
std::vector<ResourceKey> ListResources(HMODULE module);

// One resource's bytes; empty when it is missing.
std::string ReadBytes(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);

struct DialogItem {
  DWORD style;
  int x, y, cx, cy;
  DWORD id;
  WORD classOrdinal;  // 0x80 button, 0x82 static; 0 for a class given by name
  std::wstring title;
  WORD titleOrdinal;  // a resource id given as the title (an icon), else 0
  DWORD exStyle = 0;
  std::wstring className;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::wstring title;
  int pointSize = 0, weight = 0, italic = 0, charset = 0;
  std::wstring typeface;
  std::vector<DialogItem> items;
};
// Parses an extended dialog template (DLGTEMPLATEEX); false when the
// resource is missing or not an extended template.
bool ReadDialog(HMODULE module, UINT nID, WORD language, DialogTemplate* dialog);

std::vector<BYTE> ReadVersionInfo(const std::wstring& path);

struct IconEntry {
  int width, height, bitCount;
  WORD id;  // the RT_ICON resource with the image
};
std::vector<IconEntry> ReadIconGroup(HMODULE module, UINT nID, WORD language);

}  // namespace res
