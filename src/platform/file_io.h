#pragma once
// Whole-file reads and writes and the few folder steps the program needs,
// by UTF-8 path (the Windows side converts to UTF-16 at the API).
#include <string>
#include <string_view>

namespace platform {

// Throws os_error when the file cannot be opened or read, or when it is not a
// regular file (or a link to one): a folder, FIFO, device, socket.
std::string read_file_bytes(const std::string& path);

// Creates or truncates `path` and writes `bytes` (a plain write, not the atomic
// one). Throws os_error whose text ends with ": 'path'".
void write_file_bytes(const std::string& path, std::string_view bytes);

// Any file-system entry, even a dangling link.
bool path_exists(const std::string& path);

// Makes one folder; an existing folder is fine, anything else there (or a
// missing parent) throws os_error naming the path.
void make_folder(const std::string& path);

// Removes the file itself, never a folder standing at its place; a missing
// file throws os_error too.
void remove_file(const std::string& path);

// Whether `path` starts at a root: "/" on Linux; on Windows a drive ("C:"),
// a share or a leading separator.
bool is_rooted_path(std::string_view path);

}  // namespace platform
