#include "platform/autostart.h"

#include <windows.h>

#include <string>

#include "common/start_folder.h"
#include "platform/windows/wide_text.h"

namespace platform {

namespace {

constexpr wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class registry_key {
 public:
  explicit registry_key(HKEY key) : key_(key) {}
  ~registry_key() { RegCloseKey(key_); }
  registry_key(const registry_key&) = delete;
  registry_key& operator=(const registry_key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

}  // namespace

std::string autostart_entry_path() {
  return "HKEY_CURRENT_USER\\" + windows::to_utf8(run_key) + "\\Corvane";
}

std::string autostart_command(const std::string& root_dir) {
  // The program file named in the start folder, whether or not it lies
  // there; at a drive root ("C:\") no second backslash.
  std::string program = root_dir;
  if (program.empty() || (program.back() != '\\' && program.back() != '/')) program += '\\';
  program += "Corvane.exe";
  // The quotes keep a path with blanks one item of the command line.
  std::string command = "\"" + program + "\" --background ";
  // Windows starts the value in its system folder: the start folder goes
  // along, quoted, its trailing backslashes doubled so that the closing
  // quote stays a quote ("E:\\" reads back as E:\). A folder name holds no
  // quote of its own.
  command += start_folder_option;
  command += '"';
  const std::size_t kept = root_dir.find_last_not_of('\\') + 1;
  command += root_dir;
  command.append(root_dir.size() - kept, '\\');
  command += '"';
  return command;
}

void add_autostart(const std::string& root_dir) {
  const std::wstring data = windows::wide_path(autostart_command(root_dir));
  HKEY opened = nullptr;
  // Opened for setting a value only, and never created.
  LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_SET_VALUE, &opened);
  if (rc != ERROR_SUCCESS) throw windows::os_error_from_system(static_cast<unsigned long>(rc));
  registry_key key(opened);
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  rc = RegSetValueExW(key.get(), L"Corvane", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
  if (rc != ERROR_SUCCESS) throw windows::os_error_from_system(static_cast<unsigned long>(rc));
}

}  // namespace platform
