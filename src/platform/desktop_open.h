#pragma once
// Opening a folder, a file or a web address with the desktop's default
// application, by argument vector, never through a shell.
#include <functional>
#include <string>
#include <vector>

namespace platform {

void open_folder(const std::string& path);    // throws os_error / std::runtime_error
void open_file(const std::string& path);      // throws when the file does not exist
void open_address(const std::string& url);

// Tests replace the opener (normally {"xdg-open", target}) to see what would run.
using opener_function = std::function<void(const std::vector<std::string>& argv)>;
void set_opener_for_tests(opener_function opener);

}  // namespace platform
