#include "platform/win32/win32_platform.h"

#include <mmsystem.h>
#include <urlmon.h>

#include <vector>

#include "platform/win32/form_window.h"
#include "platform/win32/text.h"

namespace pulsator::win32 {
namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

// The portable procedure type has WNDPROC's signature and, on x64, its calling
// convention; the two are the same function pointer.
static_assert(sizeof(void*) == 8, "the window procedure cast needs the x64 calling convention");
static_assert(sizeof(WndProc) == sizeof(WNDPROC));
static_assert(sizeof(LRESULT) == sizeof(std::intptr_t) && sizeof(WPARAM) == sizeof(std::uintptr_t) &&
              sizeof(LPARAM) == sizeof(std::intptr_t) && sizeof(UINT) == sizeof(std::uint32_t));

WNDPROC ToNative(WndProc proc) { return reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(proc)); }
WndProc FromNative(WNDPROC proc) { return reinterpret_cast<WndProc>(reinterpret_cast<void*>(proc)); }

}  // namespace

Win32Platform::Win32Platform() {
  SetProcessDPIAware();
  SetUpTimerResolution();
  CreateAppWindow();
}

Win32Platform::~Win32Platform() {
  windows_.clear();
  if (app_window_) ::DestroyWindow(app_window_);
  if (wait_timer_) CloseHandle(wait_timer_);
  if (period_raised_) timeEndPeriod(1);
  if (instance_mutex_) CloseHandle(instance_mutex_);
}

// --- Input and feedback ---------------------------------------------------------

void Win32Platform::MouseEvent(std::uint32_t flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;  // no move: it acts at the cursor
  SendInput(1, &input, sizeof(input));
}

void Win32Platform::Beep() { MessageBeep(MB_OK); }

void Win32Platform::MessageBox(const std::string& text, const std::string& title,
                               MessageIcon icon) {
  MessageBoxW(main_window_, Widen(text).c_str(), Widen(title).c_str(),
              MB_OK | static_cast<UINT>(icon));
}

// --- Windows ---------------------------------------------------------------------

WindowHandle Win32Platform::CreateWindowFor(Form& form) {
  auto window = std::make_unique<FormWindow>(form);
  HWND hwnd = window->Handle();
  if (!hwnd) return 0;
  if (!main_window_) {
    main_window_ = hwnd;
    SetWindowLongPtrW(app_window_, 0, reinterpret_cast<LONG_PTR>(hwnd));
  }
  windows_[hwnd] = std::move(window);
  return reinterpret_cast<WindowHandle>(hwnd);
}

void Win32Platform::DestroyWindow(WindowHandle window) {
  HWND hwnd = ToHwnd(window);
  if (hwnd == main_window_) {
    main_window_ = nullptr;
    SetWindowLongPtrW(app_window_, 0, 0);
  }
  windows_.erase(hwnd);
}

FormWindow* Win32Platform::WindowOf(WindowHandle window) {
  auto it = windows_.find(ToHwnd(window));
  return it == windows_.end() ? nullptr : it->second.get();
}

// --- Hot keys and the window procedure -------------------------------------------------

WndProc Win32Platform::SetWindowProc(WindowHandle window, WndProc proc) {
  auto previous = SetWindowLongPtrW(ToHwnd(window), GWLP_WNDPROC,
                                    reinterpret_cast<LONG_PTR>(ToNative(proc)));
  return FromNative(reinterpret_cast<WNDPROC>(previous));
}

std::intptr_t Win32Platform::CallWindowProc(WndProc proc, WindowHandle window,
                                            std::uint32_t message, std::uintptr_t wparam,
                                            std::intptr_t lparam) {
  return CallWindowProcW(ToNative(proc), ToHwnd(window), message, wparam, lparam);
}

bool Win32Platform::RegisterHotKey(WindowHandle window, int id, std::uint8_t modifiers,
                                   std::uint32_t key_code) {
  return ::RegisterHotKey(ToHwnd(window), id, modifiers, key_code) != 0;
}

void Win32Platform::UnregisterHotKey(WindowHandle window, int id) {
  ::UnregisterHotKey(ToHwnd(window), id);
}

// --- Profile strings ----------------------------------------------------------------------

std::string Win32Platform::GetProfileString(const std::string& section, const std::string& key,
                                            const std::string& path) {
  char buffer[150] = {};  // at most 149 characters and the end mark
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof(buffer), path.c_str());
  return buffer;
}

bool Win32Platform::WriteProfileString(const std::string& section, const std::string& key,
                                       const std::string& value, const std::string& path) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) != 0;
}

// --- Process and files ------------------------------------------------------------------------

namespace {

std::string ModulePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string Win32Platform::ExecutableDirectory() {
  std::string path = ModulePath();
  size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return CurrentDirectory();
  std::string directory = path.substr(0, slash);
  // A drive root keeps its separator ("C:\").
  if (directory.size() == 2 && directory[1] == ':') directory += '\\';
  return directory;
}

std::string Win32Platform::ExecutableName() {
  std::string path = ModulePath();
  size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Win32Platform::CurrentDirectory() {
  DWORD length = GetCurrentDirectoryA(0, nullptr);
  std::string directory(length, '\0');
  length = GetCurrentDirectoryA(length, directory.data());
  directory.resize(length);
  return directory;
}

bool Win32Platform::FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Platform::CreateEmptyFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool Win32Platform::StartProcess(const std::string& command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void Win32Platform::EndProcess() { ExitProcess(0); }

// --- Download ----------------------------------------------------------------------------------

bool Win32Platform::DownloadToFile(const std::string& url, const std::string& file) {
  HRESULT result = URLDownloadToFileA(nullptr, url.c_str(), file.c_str(), 0, nullptr);
  if (FAILED(result)) {
    DeleteFileA(file.c_str());
    return false;
  }
  return FileExists(file);
}

}  // namespace pulsator::win32
