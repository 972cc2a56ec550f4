// Prints, as one JSON object, the top-level windows of the running program
// whose image is PATH: class, caption (UTF-8), styles, rectangles, menu bar
// and child windows. Windows tests run it beside the program under Wine to
// read what X cannot tell: styles, menus and controls.
//
// Usage: window_probe PATH
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  // With length -1 the count includes the terminating null, so "é" gives n = 3 and the result is
  // cut back to 2 bytes. An n of 0 (failure) or 1 (empty text) both come back as an empty string.
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string Json(const std::string& s) {
  std::string out = "\"";
  // The bytes must be unsigned: as signed chars, UTF-8 bytes from 0x80 up would be negative, pass
  // the test for control characters and be escaped. As it is they go through unchanged.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Rect(const RECT& r) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
  return buf;
}

std::string Number(unsigned long long value) { return std::to_string(value); }

// Returns the members without the enclosing braces, so that AddChild and AddTopLevel can each
// append their own before closing the object.
std::string WindowCommon(HWND hwnd) {
  // Longer names are cut to fit: 255 characters of class, 511 of caption.
  wchar_t cls[256] = L"";
  wchar_t title[512] = L"";
  ::GetClassNameW(hwnd, cls, 256);
  ::GetWindowTextW(hwnd, title, 512);
  RECT rect;
  ::GetWindowRect(hwnd, &rect);
  RECT client;
  ::GetClientRect(hwnd, &client);
  // The casts to DWORD stop sign extension: a style with WS_POPUP (0x80000000) is a negative LONG
  // and would otherwise print as 18446744071562067968 instead of 2147483648.
  return "\"hwnd\":" + Number(reinterpret_cast<uintptr_t>(hwnd)) +
         ",\"class\":" + Json(Utf8(cls)) + ",\"title\":" + Json(Utf8(title)) +
         ",\"style\":" + Number(static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE))) +
         ",\"exstyle\":" + Number(static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE))) +
         ",\"id\":" + Number(static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWLP_ID))) +
         ",\"visible\":" + (::IsWindowVisible(hwnd) ? "true" : "false") +
         ",\"enabled\":" + (::IsWindowEnabled(hwnd) ? "true" : "false") +
         ",\"zoomed\":" + (::IsZoomed(hwnd) ? "true" : "false") + ",\"rect\":" + Rect(rect) +
         ",\"client\":" + Rect(client);
}

// The menu's items; popups with their own items. null when the menu
// cannot be read from this process.
std::string Menu(HMENU menu) {
  int count = ::GetMenuItemCount(menu);
  if (count < 0) return "null";
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = L"";
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    // Null for a plain item. An item that opens a submenu has no command id: GetMenuItemID gives
    // -1, printed as 4294967295, and its entries follow through recursion.
    HMENU sub = ::GetSubMenu(menu, i);
    if (i > 0) out += ",";
    out += "{\"text\":" + Json(Utf8(text)) +
           ",\"id\":" + Number(static_cast<UINT>(::GetMenuItemID(menu, i)));
    if (sub != nullptr) out += ",\"items\":" + Menu(sub);
    out += "}";
  }
  return out + "]";
}

struct Search {
  std::wstring image;
  std::string json;
};

// EnumChildWindows also visits children of children, so the list is flat; "parent" lets a reader
// rebuild the tree.
BOOL CALLBACK AddChild(HWND hwnd, LPARAM param) {
  std::string* out = reinterpret_cast<std::string*>(param);
  // The string starts as "[", so a size above 1 means an object is already there and needs a
  // comma.
  if (out->size() > 1) *out += ",";
  *out += "{" + WindowCommon(hwnd) +
          ",\"parent\":" + Number(reinterpret_cast<uintptr_t>(::GetParent(hwnd))) + "}";
  return TRUE;
}

std::wstring ImageOf(HWND hwnd) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  // This limited right is enough for the image name and is granted for more processes than full
  // query access.
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return std::wstring();
  wchar_t path[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  std::wstring image;
  // On input size is the buffer's capacity, on success the length without the null.
  if (::QueryFullProcessImageNameW(process, 0, path, &size)) image.assign(path, size);
  ::CloseHandle(process);
  return image;
}

BOOL CALLBACK AddTopLevel(HWND hwnd, LPARAM param) {
  Search* search = reinterpret_cast<Search*>(param);
  // The whole path is compared, ignoring case, so PATH must be the full path as the system reports
  // it. Returning TRUE skips this window and continues the enumeration.
  if (::lstrcmpiW(ImageOf(hwnd).c_str(), search->image.c_str()) != 0) return TRUE;
  std::string children = "[";
  ::EnumChildWindows(hwnd, &AddChild, reinterpret_cast<LPARAM>(&children));
  children += "]";
  HMENU menu = ::GetMenu(hwnd);
  if (search->json.size() > 1) search->json += ",";
  TITLEBARINFO titleBar = {};
  titleBar.cbSize = sizeof titleBar;
  // The close box is the title bar's last button, at its right end.
  std::string titleBarRect = "null";
  // Element 0 describes the title bar itself; a hidden or offscreen one leaves "title_bar" null.
  if (::GetTitleBarInfo(hwnd, &titleBar) &&
      (titleBar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0) {
    titleBarRect = Rect(titleBar.rcTitleBar);
  }
  search->json += "{" + WindowCommon(hwnd) + ",\"title_bar\":" + titleBarRect +
                  ",\"owner\":" + Number(reinterpret_cast<uintptr_t>(::GetWindow(hwnd, GW_OWNER))) +
                  ",\"has_menu\":" + (menu != nullptr ? "true" : "false") +
                  ",\"menu\":" + (menu != nullptr ? Menu(menu) : std::string("null")) +
                  ",\"children\":" + children + "}";
  return TRUE;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) {
    std::fprintf(stderr, "usage: window_probe PATH\n");
    return 2;
  }
  Search search;
  search.image = argv[1];
  // The closing bracket is in the printf format below, so a run with no matching window still
  // prints an empty array and exits with 0.
  search.json = "[";
  ::EnumWindows(&AddTopLevel, reinterpret_cast<LPARAM>(&search));
  std::printf("{\"menu_item_height\":%d,\"caption_button_width\":%d,\"windows\":%s]}\n",
              ::GetSystemMetrics(SM_CYMENU), ::GetSystemMetrics(SM_CXSIZE), search.json.c_str());
  return 0;
}
