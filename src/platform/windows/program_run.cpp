/*
 * Process-level calls on Windows: arguments are read as UTF-8 from the wide command line, the
 * working folder is read and changed through the wide API, and the process exits after flushing.
 */
#include "platform/program_run.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/windows/wide_text.h"

namespace platform {

std::vector<std::string> command_line_arguments(int, char**) {
  int count = 0;
  // The wide command line is split instead of using argv; entry 0, the program, is skipped.
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) windows::throw_last_error();
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) out.push_back(windows::to_utf8(arguments[i]));
  LocalFree(arguments);
  return out;
}

std::string working_directory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) windows::throw_last_error();
    if (length < buffer.size()) {
      buffer.resize(length);
      return windows::to_utf8(buffer);
    }
    // When the buffer is too small, length is the size needed with the terminator included, so the
    // next pass fits.
    buffer.resize(length);
  }
}

void set_working_directory(const std::string& folder) {
  if (!SetCurrentDirectoryW(windows::wide_path(folder).c_str())) windows::throw_last_error();
}

void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace platform
