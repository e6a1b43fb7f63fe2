#pragma once
// The file of the program that is running, so that whatever starts it again
// (the autostart entry) names a file that exists, wherever the program was
// started from.
#include <string>

namespace platform {

// The absolute path of the running program file, links resolved. Throws
// os_error when the system cannot tell.
std::string running_program_file();

}  // namespace platform
