/*
 * Process basics over POSIX calls, with failures thrown as os_error from errno.
 */
#include "platform/program_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/os_error.h"

namespace platform {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  // argv[0], the program's own name, is left out.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::string working_directory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      // getcwd ends the path with a NUL, so the string is cut there.
      buffer.resize(buffer.find('\0'));
      return buffer;
    }
    if (errno != ERANGE) throw os_error_from_errno(errno);
    buffer.resize(buffer.size() * 2);
  }
}

void set_working_directory(const std::string& folder) {
  if (::chdir(folder.c_str()) != 0) throw os_error_from_errno(errno);
}

void end_process(int status) {
  // _exit skips the stdio flush that exit would do, so buffered output is flushed first.
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

}  // namespace platform
