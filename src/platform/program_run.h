#pragma once
// What the start-up asks of the process itself: its arguments and working
// folder as UTF-8, and its end without tearing anything down.
#include <string>
#include <vector>

namespace platform {

// The command-line arguments after the program name, as UTF-8. Windows
// reads them from the process's UTF-16 command line (main's argv there is in
// the ANSI code page and loses what it cannot represent).
std::vector<std::string> command_line_arguments(int argc, char** argv);

// The process's working folder as UTF-8. Throws os_error.
std::string working_directory();

// Makes `folder` the process's working folder. Throws os_error.
void set_working_directory(const std::string& folder);

// Ends the process at once with `status`, without running static destructors:
// background threads still use the program's objects while it goes down.
[[noreturn]] void end_process(int status);

}  // namespace platform
