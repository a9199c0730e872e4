#include "platform/win32/updater/win32_updater_system.h"

#include "platform/win32/windows_api.h"

#include <thread>

#include "platform/system_signatures.h"
#include "platform/win32/files/held_file.h"
#include "platform/win32/instance/instance_mark.h"
#include "platform/win32/processes.h"
#include "platform/win32/text.h"
#include "platform/win32/updater/progress_window.h"
#include "updater/update_job.h"

namespace pulsator::win32 {
namespace {

std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// A program that has just ended may keep its file mapped a moment longer.
bool Busy(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

std::error_code Move(const std::wstring& from, const std::wstring& to) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    if (!Busy(GetLastError()) || std::chrono::steady_clock::now() >= deadline) return LastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

std::wstring InFolder(const std::string& file, const std::string& folder) {
  std::wstring path = Widen(file);
  bool absolute = path.size() > 1 && (path[1] == L':' || (path[0] == L'\\' && path[1] == L'\\'));
  if (absolute || folder.empty()) return path;
  std::wstring base = Widen(folder);
  if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
  return base + path;
}

}  // namespace

bool Win32UpdaterSystem::WaitForProgramEnd(const std::string& app_title, std::chrono::milliseconds limit) {
  std::wstring name = InstanceMutexName(app_title);
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    HANDLE mark = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!mark) return true;  // no copy holds it any more
    CloseHandle(mark);       // ours must not keep it alive
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

updater::TransferResult Win32UpdaterSystem::Download(const std::string& url, const std::string& file,
                                                     const std::string& what, std::uint64_t max_bytes) {
  FetchResult result = RunWithProgress(Widen(updater::kUpdaterTitle), Widen("Downloading " + what + "\u2026"),
                                       [&](FetchControl control) {
                                         control.max_bytes = max_bytes;
                                         return DownloadFile(url, file, control);
                                       });
  if (result.ok) return {updater::Transfer::Done, {}};
  if (result.cancelled) return {updater::Transfer::Cancelled, {}};
  return {updater::Transfer::Failed, result.problem};
}

namespace {

// The held file: open without write or delete sharing until it is let go.
class Held : public updater::HeldFile {
 public:
  explicit Held(const std::wstring& path) : file_(path, true) {}
  std::optional<Sha256Digest> Sha256() override { return file_.Sha256(); }
  win32::HeldFile& File() { return file_; }

 private:
  win32::HeldFile file_;
};

}  // namespace

std::unique_ptr<updater::HeldFile> Win32UpdaterSystem::Hold(const std::string& path) {
  auto held = std::make_unique<Held>(FullPath(Widen(path)));
  if (!held->File().IsOpen()) return nullptr;
  return held;
}

std::error_code Win32UpdaterSystem::CopyOver(const std::string& from, const std::string& to) {
  // Through a new file of a name of its own, so `to` is never half a copy
  // and nothing planted beside it is written over. Only a file on disk that
  // a release could be: nothing huge fills the disk.
  {
    HeldFile source(FullPath(Widen(from)), false);
    if (!source.IsOpen()) return LastError();
  }
  std::wstring temporary;
  for (unsigned attempt = 0;; ++attempt) {
    temporary = Widen(to + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp");
    if (CopyFileW(Widen(from).c_str(), temporary.c_str(), TRUE)) break;
    if (GetLastError() != ERROR_FILE_EXISTS || attempt == 100) return LastError();
  }
  std::error_code error = Move(temporary, Widen(to));
  if (error) DeleteFileW(temporary.c_str());
  return error;
}

std::error_code Win32UpdaterSystem::PutInPlace(updater::HeldFile& replacement, const std::string& target) {
  return static_cast<Held&>(replacement).File().MoveTo(FullPath(Widen(target)));
}

bool Win32UpdaterSystem::StartProgram(updater::HeldFile& program, const std::string&,
                                      const std::string& working_directory) {
  // Started where the hold moved it, while it is still held: the file that
  // starts is the one that was checked.
  const std::wstring& path = static_cast<Held&>(program).File().Path();
  return StartProcessIn(L"\"" + path + L"\"", path, Widen(working_directory));
}

std::error_code Win32UpdaterSystem::PutInPlace(const std::string& replacement, const std::string& target) {
  // A rename within the folder: the target is the old file or the new one.
  return Move(Widen(replacement), Widen(target));
}

bool Win32UpdaterSystem::StartProgram(const std::string& file, const std::string& working_directory) {
  std::wstring program = InFolder(file, working_directory);
  return StartProcessIn(L"\"" + program + L"\"", program, Widen(working_directory));
}

void Win32UpdaterSystem::ShowMessage(const std::string& text, updater::Severity severity) {
  UINT icon = severity == updater::Severity::Error ? MB_ICONERROR : MB_ICONINFORMATION;
  MessageBoxW(nullptr, Widen(text).c_str(), Widen(updater::kUpdaterTitle).c_str(),
              MB_OK | icon | MB_SETFOREGROUND);
}

}  // namespace pulsator::win32
