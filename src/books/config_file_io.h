#pragma once
// Reading config.ini whole; writing it whole goes through
// platform::write_file_atomically.
#include <string>

namespace books {

// Throws platform::os_error when the file cannot be opened or read, or when
// it is not a regular file (or a link to one): a folder, FIFO, device, socket.
std::string read_file_bytes(const std::string& path);
bool path_exists(const std::string& path);  // any file-system entry, even a dangling link

}  // namespace books
