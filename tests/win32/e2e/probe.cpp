// The end-to-end tests' own Windows helper, run under Wine next to the program:
//   probe clicks <log> <x> <y> <w> <h>  a window that logs every mouse-button
//                                       message with its time (ms) to <log>,
//                                       and the session's end
//   probe buttons <log> <ms>            without any window, logs each change of
//                                       the desktop's left and right button
//                                       state (as GetAsyncKeyState sees it) to
//                                       <log> for <ms>; having no window, it is
//                                       neither told of nor ended by the
//                                       session's end, and so sees what every
//                                       program leaves pressed
//   probe windows                       lists the visible top-level windows:
//                                       class|title|iconic|x|y|X window id
//                                       (x, y: the client area's origin on screen)
//   probe children <title>              lists the child windows of the visible
//                                       window with that title, at any depth:
//                                       class|visible|checked|x|y|w|h|text
//                                       (x, y relative to its client area;
//                                       visible with all its parents;
//                                       checked: a button's check state;
//                                       text: UTF-8, "|" and line ends as blanks)
//   probe input                         where the mouse input goes, for a
//                                       failure report: the cursor position,
//                                       the windows under it, in the
//                                       foreground and with the capture
//   probe wait <title> <ms>             waits until a visible window has that
//                                       exact title; exit 1 on time-out
//   probe gone <title> <ms>             waits until no visible window has it
//   probe iconic <title> 0|1 <ms>       waits until that window is (1) or is
//                                       not (0) minimized; exit 1 on time-out
//   probe minimize <title>              minimizes the visible window with that title
//   probe close <title>                 asks that window to close
//   probe texts <title>                 prints the text of each child window of
//                                       that window (a message box's message),
//                                       UTF-8, line ends as "|"
//   probe modules <title>               lists the files of the DLLs loaded into
//                                       the process of the window with that
//                                       title, one path a line
//   probe processes                     lists the prefix's processes, for a
//                                       failure report: id|parent|exe|windows
//                                       (its visible top-level windows' titles)
//   probe accessible <title>            asks the window with that title for its
//                                       accessible object (as a screen reader
//                                       does) and prints its name and the
//                                       number of its children
// Started under the name Update.exe it stands in for the updater: it writes
// its command line to update_cmdline.txt in the current directory and ends.
#include <windows.h>
// After windows.h, which they need.
#include <oleacc.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

FILE* g_log = nullptr;
LARGE_INTEGER g_frequency, g_start;

double Millis() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart - g_start.QuadPart) * 1000.0 /
         static_cast<double>(g_frequency.QuadPart);
}

void Log(const char* what) {
  std::fprintf(g_log, "%.3f %s\n", Millis(), what);
  std::fflush(g_log);
}

LRESULT CALLBACK ClickProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: Log("left-down"); return 0;
    case WM_LBUTTONUP: Log("left-up"); return 0;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: Log("right-down"); return 0;
    case WM_RBUTTONUP: Log("right-up"); return 0;
    case WM_MOUSEMOVE: {
      static bool seen = false;
      if (!seen) Log("pointer-here");  // the system knows the pointer is over us
      seen = true;
      return 0;
    }
    case WM_QUERYENDSESSION: Log("query-end-session"); return TRUE;
    case WM_ENDSESSION: Log("end-session"); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

int Clicks(const char* path, int x, int y, int w, int h) {
  g_log = std::fopen(path, "wb");  // plain \n line ends for the shell
  if (!g_log) return 2;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClickProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "ProbeClicks";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "ProbeClicks", "probe clicks", WS_POPUP | WS_VISIBLE, x, y, w, h,
                              nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 2;
  UpdateWindow(hwnd);
  Log("ready");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

int Buttons(const char* path, int ms) {
  g_log = std::fopen(path, "wb");
  if (!g_log) return 2;
  struct Watched {
    int key;
    const char* down;
    const char* up;
    bool pressed;
  } watched[] = {{VK_LBUTTON, "left-down", "left-up", false},
                 {VK_RBUTTON, "right-down", "right-up", false}};
  for (auto& button : watched) {
    button.pressed = (GetAsyncKeyState(button.key) & 0x8000) != 0;
    Log(button.pressed ? button.down : button.up);
  }
  Log("ready");
  while (Millis() < ms) {
    for (auto& button : watched) {
      bool pressed = (GetAsyncKeyState(button.key) & 0x8000) != 0;
      if (pressed != button.pressed) Log(pressed ? button.down : button.up);
      button.pressed = pressed;
    }
    Sleep(2);
  }
  return 0;
}

std::string TitleOf(HWND hwnd) {
  char title[512] = {};
  GetWindowTextA(hwnd, title, sizeof(title));
  return title;
}

int ListProcesses() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    struct Titles { DWORD process; std::string text; } titles{entry.th32ProcessID, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
          auto* t = reinterpret_cast<Titles*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(hwnd, &owner);
          if (owner == t->process && IsWindowVisible(hwnd)) t->text += "\"" + TitleOf(hwnd) + "\" ";
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&titles));
    std::printf("%lu|%lu|%s|%s\n", entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile,
                titles.text.c_str());
  }
  CloseHandle(snapshot);
  return 0;
}

BOOL CALLBACK ListOne(HWND hwnd, LPARAM) {
  if (!IsWindowVisible(hwnd)) return TRUE;
  char cls[256] = {};
  GetClassNameA(hwnd, cls, sizeof(cls));
  RECT r{};
  GetWindowRect(hwnd, &r);
  POINT client{0, 0};
  ClientToScreen(hwnd, &client);
  auto xid = reinterpret_cast<unsigned long long>(GetPropA(hwnd, "__wine_x11_whole_window"));
  std::printf("%s|%s|%d|%ld|%ld|%llu\n", cls, TitleOf(hwnd).c_str(), IsIconic(hwnd) ? 1 : 0,
              client.x, client.y, xid);
  return TRUE;
}

struct Search { const char* title; HWND found; };

BOOL CALLBACK FindOne(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (IsWindowVisible(hwnd) && TitleOf(hwnd) == search->title) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND FindByTitle(const char* title) {
  Search search{title, nullptr};
  EnumWindows(FindOne, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int WaitFor(const char* title, int timeout_ms, bool present) {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    if ((FindByTitle(title) != nullptr) == present) return 0;
    Sleep(50);
  }
  return 1;
}

int WaitIconic(const char* title, bool iconic, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    HWND hwnd = FindByTitle(title);
    if (hwnd && (IsIconic(hwnd) != FALSE) == iconic) return 0;
    Sleep(50);
  }
  return 1;
}

int ListModules(const char* title) {
  HWND top = FindByTitle(title);
  if (!top) return 1;
  DWORD process = 0;
  GetWindowThreadProcessId(top, &process);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  MODULEENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry))
    std::printf("%s\n", entry.szExePath);
  CloseHandle(snapshot);
  return 0;
}

struct Children { HWND top; };

BOOL CALLBACK ListChild(HWND hwnd, LPARAM data) {
  HWND top = reinterpret_cast<Children*>(data)->top;
  char cls[256] = {};
  GetClassNameA(hwnd, cls, sizeof(cls));
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
  LRESULT checked = _stricmp(cls, "Button") == 0 ? SendMessageA(hwnd, BM_GETCHECK, 0, 0) : 0;
  // Asked of the control itself: the system's copy of a window's text is
  // not an edit control's text.
  char buffer[512] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer),
                      SMTO_ABORTIFHUNG, 2000, &copied);
  std::string text = buffer;
  for (char& c : text)
    if (c == '|' || c == '\r' || c == '\n') c = ' ';
  std::printf("%s|%d|%d|%ld|%ld|%ld|%ld|%s\n", cls, IsWindowVisible(hwnd) ? 1 : 0,
              static_cast<int>(checked), r.left, r.top, r.right - r.left, r.bottom - r.top,
              text.c_str());
  return TRUE;
}

int ListChildren(const char* title) {
  Children children{FindByTitle(title)};
  if (!children.top) return 1;
  EnumChildWindows(children.top, ListChild, reinterpret_cast<LPARAM>(&children));
  return 0;
}

BOOL CALLBACK PrintText(HWND hwnd, LPARAM) {
  wchar_t text[4096] = {};
  GetWindowTextW(hwnd, text, 4096);
  char utf8[16384] = {};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), nullptr, nullptr);
  for (char* c = utf8; *c; ++c)
    if (*c == '\r' || *c == '\n') *c = '|';
  if (*utf8) std::printf("%s\n", utf8);
  return TRUE;
}

int PrintTexts(const char* title) {
  HWND top = FindByTitle(title);
  if (!top) return 1;
  EnumChildWindows(top, PrintText, 0);
  return 0;
}

std::string Describe(HWND hwnd) {
  if (!hwnd) return "none";
  char cls[256] = {};
  GetClassNameA(hwnd, cls, sizeof(cls));
  return std::string(cls) + " \"" + TitleOf(GetAncestor(hwnd, GA_ROOT)) + "\"";
}

int Input() {
  POINT cursor{};
  GetCursorPos(&cursor);
  GUITHREADINFO foreground{};
  foreground.cbSize = sizeof(foreground);
  GetGUIThreadInfo(0, &foreground);
  std::printf("cursor %ld,%ld over %s; foreground %s; capture %s\n", cursor.x, cursor.y,
              Describe(WindowFromPoint(cursor)).c_str(), Describe(GetForegroundWindow()).c_str(),
              Describe(foreground.hwndCapture).c_str());
  return 0;
}

// oleacc is looked for in System32 only, as the probe also runs beside
// planted DLLs under the updater's name.
int Accessible(const char* title) {
  HWND top = FindByTitle(title);
  if (!top) return 1;
  HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
  auto from_window = reinterpret_cast<FromWindow>(
      reinterpret_cast<void*>(GetProcAddress(oleacc, "AccessibleObjectFromWindow")));
  if (!from_window) return 3;
  CoInitialize(nullptr);
  IAccessible* object = nullptr;
  HRESULT result = from_window(top, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                               reinterpret_cast<void**>(&object));
  if (FAILED(result) || !object) {
    std::printf("no accessible object: 0x%08lx\n", static_cast<unsigned long>(result));
    return 4;
  }
  long children = 0;
  object->get_accChildCount(&children);
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  object->get_accName(self, &name);
  char utf8[1024] = {};
  if (name) WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof(utf8), nullptr, nullptr);
  std::printf("%s|%ld\n", utf8, children);
  SysFreeString(name);
  object->Release();
  return 0;
}

int Updater() {
  FILE* out = std::fopen("update_cmdline.txt", "w");
  if (!out) return 2;
  std::fprintf(out, "%s\n", GetCommandLineA());
  std::fclose(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QueryPerformanceFrequency(&g_frequency);
  QueryPerformanceCounter(&g_start);
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const char* base = std::strrchr(self, '\\');
  if (base && _stricmp(base + 1, "Update.exe") == 0) return Updater();

  std::string command = argc > 1 ? argv[1] : "";
  if (command == "clicks" && argc == 7)
    return Clicks(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                  std::atoi(argv[6]));
  if (command == "buttons" && argc == 4) return Buttons(argv[2], std::atoi(argv[3]));
  if (command == "windows") {
    EnumWindows(ListOne, 0);
    return 0;
  }
  if (command == "processes") return ListProcesses();
  if (command == "modules" && argc == 3) return ListModules(argv[2]);
  if (command == "children" && argc == 3) return ListChildren(argv[2]);
  if (command == "texts" && argc == 3) return PrintTexts(argv[2]);
  if (command == "input") return Input();
  if (command == "accessible" && argc == 3) return Accessible(argv[2]);
  if ((command == "wait" || command == "gone") && argc == 4)
    return WaitFor(argv[2], std::atoi(argv[3]), command == "wait");
  if (command == "iconic" && argc == 5)
    return WaitIconic(argv[2], std::atoi(argv[3]) != 0, std::atoi(argv[4]));
  if ((command == "minimize" || command == "close") && argc == 3) {
    HWND hwnd = FindByTitle(argv[2]);
    if (!hwnd) return 1;
    if (command == "minimize")
      ShowWindow(hwnd, SW_MINIMIZE);
    else
      PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return 0;
  }
  std::fprintf(stderr, "usage: see probe.cpp\n");
  return 2;
}
