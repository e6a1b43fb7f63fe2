#pragma once
// Starting a book: a new process from an argument vector that holds only the
// executable path. No shell, the launcher's working directory, environment and
// standard streams; no waiting, no handle kept, no zombie left behind.
#include <string>

namespace platform {

// Throws os_error when the system refuses (missing file, folder, not
// executable, empty path, a path holding a NUL byte: EINVAL).
void start_program(const std::string& path);

}  // namespace platform
