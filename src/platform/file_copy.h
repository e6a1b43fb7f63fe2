#pragma once
// One file's copy for the folder copy: content and permission bits (on
// Windows the read-only attribute), and the folders that receive it.
#include <string>

namespace platform {

// Copies `src` to `dst`, following links, replacing what `dst` holds. Throws
// os_error (or std::runtime_error when `dst` is `src` itself, which is then
// left unchanged) on failure; the text names the path that failed.
void copy_file_with_mode(const std::string& src, const std::string& dst);

// Makes `path` and any missing parents; an existing folder is fine. Returns
// an empty text, or the failure's text naming the path ("[Errno N] message: 'path'").
std::string make_folders(const std::string& path);

}  // namespace platform
