// Reads back what a Windows program shows of itself, for the end-to-end
// checks under Wine:
//   exe_reader version FILE         the version resource and the manifest's facts
//   exe_reader window PREFIX [BMP]  the client size and DPI of the visible top-level
//                                window whose title starts with PREFIX, its child
//                                windows' rectangles, the picture drawn in each
//                                picture box; BMP: a screenshot of the client area
//   exe_reader close PREFIX         asks that window to close
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring Widen(const char* s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  w.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
  return w;
}

std::string Narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  s.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
  return s;
}

int Version(const char* file) {
  std::wstring path = Widen(file);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (!size) {
    std::printf("error no version resource\n");
    return 1;
  }
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return 1;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
    std::printf("FixedFileVersion=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                LOWORD(fixed->dwFileVersionLS));
  struct Translation { WORD language, code_page; }* translation = nullptr;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) || !translation)
    return 1;
  wchar_t block[64];
  for (const wchar_t* name : {L"ProductName", L"FileVersion", L"ProductVersion", L"FileDescription",
                              L"OriginalFilename", L"CompanyName"}) {
    swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
             translation->code_page, name);
    wchar_t* value = nullptr;
    if (VerQueryValueW(data.data(), block, reinterpret_cast<void**>(&value), &length) && value)
      std::printf("%s=%s\n", Narrow(name).c_str(), Narrow(value).c_str());
  }
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
  if (found) {
    auto* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
    std::printf("Manifest=%.*s\n", static_cast<int>(SizeofResource(module, found)), text);
  }
  return 0;
}

HWND FindTopLevel(const std::wstring& prefix) {
  struct Search { std::wstring prefix; HWND found; } search{prefix, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t title[256];
        GetWindowTextW(hwnd, title, 256);
        if (IsWindowVisible(hwnd) && std::wstring(title).rfind(s->prefix, 0) == 0) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int DpiOf(HWND hwnd) {
  using GetDpi = UINT(WINAPI*)(HWND);
  auto get = reinterpret_cast<GetDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return get ? static_cast<int>(get(hwnd)) : 0;
}

// The client area's pixels from the screen, top-down 0x00RRGGBB.
std::vector<DWORD> Capture(HWND hwnd, int& width, int& height) {
  RECT client;
  GetClientRect(hwnd, &client);
  width = client.right;
  height = client.bottom;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  std::vector<DWORD> pixels(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + width * height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  for (DWORD& p : pixels) p &= 0x00FFFFFF;
  return pixels;
}

void WriteBmp(const char* path, const std::vector<DWORD>& pixels, int width, int height) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER head{};
  head.biSize = sizeof(head);
  head.biWidth = width;
  head.biHeight = -height;
  head.biPlanes = 1;
  head.biBitCount = 32;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(head);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size() * 4);
  std::fwrite(&file, sizeof(file), 1, f);
  std::fwrite(&head, sizeof(head), 1, f);
  std::fwrite(pixels.data(), 4, pixels.size(), f);
  std::fclose(f);
}

int Window(const char* prefix, const char* bmp) {
  HWND hwnd = FindTopLevel(Widen(prefix));
  if (!hwnd) {
    std::printf("error no window\n");
    return 1;
  }
  RECT client;
  GetClientRect(hwnd, &client);
  std::printf("client %ld %ld\ndpi %d\n", client.right, client.bottom, DpiOf(hwnd));
  int width = 0, height = 0;
  std::vector<DWORD> pixels = Capture(hwnd, width, height);
  struct Walk { HWND top; const std::vector<DWORD>* pixels; int width, height; } walk{hwnd, &pixels, width, height};
  // Every child window: class, rectangle in the client area; for a picture
  // box also the box of what is drawn in it (pixels unlike its corner's).
  EnumChildWindows(
      hwnd,
      [](HWND child, LPARAM data) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(data);
        if (!IsWindowVisible(child)) return TRUE;
        wchar_t cls[64];
        GetClassNameW(child, cls, 64);
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, w->top, reinterpret_cast<POINT*>(&r), 2);
        std::printf("child %s %ld %ld %ld %ld", Narrow(cls).c_str(), r.left, r.top,
                    r.right - r.left, r.bottom - r.top);
        if (std::wstring(cls) == L"PulsatorPicture") {
          RECT inner;
          GetClientRect(child, &inner);
          POINT o{0, 0};
          ClientToScreen(child, &o);
          ScreenToClient(w->top, &o);
          auto at = [&](long x, long y) { return (*w->pixels)[static_cast<size_t>(y * w->width + x)]; };
          DWORD back = at(o.x, o.y);
          long x0 = inner.right, y0 = inner.bottom, x1 = -1, y1 = -1;
          for (long y = 0; y < inner.bottom && o.y + y < w->height; ++y)
            for (long x = 0; x < inner.right && o.x + x < w->width; ++x)
              if (at(o.x + x, o.y + y) != back) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
              }
          std::printf(" drawn %ld %ld", x1 >= x0 ? x1 - x0 + 1 : 0, y1 >= y0 ? y1 - y0 + 1 : 0);
        }
        std::printf("\n");
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  if (bmp) WriteBmp(bmp, pixels, width, height);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Real pixels and the window's real DPI, not a DPI-unaware caller's view.
  SetProcessDPIAware();
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "version" && argc == 3) return Version(argv[2]);
  if (command == "window" && (argc == 3 || argc == 4)) return Window(argv[2], argc == 4 ? argv[3] : nullptr);
  if (command == "close" && argc == 3) {
    HWND hwnd = FindTopLevel(Widen(argv[2]));
    if (!hwnd) return 1;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return 0;
  }
  std::fprintf(stderr, "usage: exe_reader version FILE | window PREFIX [BMP] | close PREFIX\n");
  return 2;
}
