#pragma once
// Whole-file reads and writes for the picture files and build/data.txt.
#include <filesystem>
#include <string>
#include <string_view>

namespace base64_assets_data {

// Throws platform::os_error when the file cannot be opened or read.
std::string read_file_bytes(const std::filesystem::path& path);

// Creates or truncates the file and writes `bytes`. Throws
// platform::os_error when the file cannot be opened or written.
void write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace base64_assets_data
