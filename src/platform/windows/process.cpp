#include "platform/process.h"

#include <windows.h>

#include <string>

#include "platform/windows/command_line.h"
#include "platform/windows/wide_text.h"

namespace platform {

void start_program(const std::string& path) {
  // The path is the program itself (no search, no ".exe" added, no shell,
  // no file association); the command line carries it as the one argument.
  const std::wstring program = windows::wide_path(path);
  std::wstring command_line = windows::quote_argument(program);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // No handle is inherited, the environment and working folder (root_dir)
  // are the launcher's, nothing is waited for and no handle is kept.
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started))
    windows::throw_last_error();
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

}  // namespace platform
