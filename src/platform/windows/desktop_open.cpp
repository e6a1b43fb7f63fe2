#include "platform/desktop_open.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/desktop_open_hook.h"
#include "platform/windows/wide_text.h"

namespace platform {

namespace {

// The shell's default handler for the target: Explorer for a folder, the
// associated program for a file, the browser for an address.
void shell_open(const std::string& target) {
  const std::wstring wide = windows::wide_path(target);
  // Some handlers are COM objects; the calling thread (UI or tray) needs
  // COM started, and an earlier start of another kind is fine too.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SetLastError(ERROR_SUCCESS);
  HINSTANCE rc = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(rc) > 32) return;
  DWORD error = GetLastError();
  throw windows::os_error_from_system(error != ERROR_SUCCESS ? error : ERROR_NO_ASSOCIATION);
}

void run_opener(const std::string& target) {
  if (opener_function opener = detail::opener_for_tests())
    opener({"open", target});
  else
    shell_open(target);
}

void require_existing(const std::string& path, bool folder) {
  DWORD attributes = GetFileAttributesW(windows::wide_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) windows::throw_last_error(path);
  if (folder && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    throw windows::os_error_from_system(ERROR_DIRECTORY);
}

}  // namespace

void open_folder(const std::string& path) {
  require_existing(path, /*folder=*/true);
  run_opener(path);
}

void open_file(const std::string& path) {
  require_existing(path, /*folder=*/false);
  run_opener(path);
}

void open_address(const std::string& url) { run_opener(url); }

}  // namespace platform
