#pragma once
// One file's copy for the folder copy: content and permission bits.
#include <string>

namespace dialogs {

// Copies `src` to `dst`, following links, replacing what `dst` holds. Throws
// platform::os_error (or std::runtime_error when `dst` is `src` itself, which is
// then left unchanged) on failure.
void copy_file_with_mode(const std::string& src, const std::string& dst);

// Makes `path` and any missing parents; an existing folder is fine. Returns 0
// or the errno of the failure.
int make_folders(const std::string& path);

// "[Errno N] message: 'path'".
std::string errno_text(int number, const std::string& path);

}  // namespace dialogs
