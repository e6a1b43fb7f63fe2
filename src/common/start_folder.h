#pragma once
// The folder a start runs in, when its command line names one. Windows starts
// the programs of the logon Run key in its system folder, so the autostart
// value carries the folder it was written from as one argument:
//   --start-folder=C:\My Books
// (quoted on the command line as --start-folder="C:\My Books").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view start_folder_option = "--start-folder=";

// The folder named by the first argument that begins with the option,
// exactly as written after the "=" (an empty name included); none without one.
std::optional<std::string> start_folder_argument(const std::vector<std::string>& args);
