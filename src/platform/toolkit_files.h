#pragma once
// Where the toolkit's script libraries lie. The Linux toolkit is installed
// with the system and finds its own; the Windows program carries them in the
// folders "tcl" and "tk" beside the program file.
#include <string>

namespace platform {

// The folder of the script library `name` ("tcl" or "tk") that the toolkit
// must be told of, with forward slashes; empty when it finds its own (always
// on Linux; on Windows when the environment names one or the folder is missing).
std::string toolkit_script_folder(const std::string& name);

}  // namespace platform
