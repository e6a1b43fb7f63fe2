#pragma once
// Replacing a file whole: the bytes go to a temporary file in the same folder,
// which is then renamed over the target, so a crash or a full disk never
// leaves a half-written file. A symbolic link is followed: the file it
// points to is replaced and the link stays.
#include <string>
#include <string_view>

namespace platform {

// Throws os_error on any failure; the old file is then untouched and the
// temporary file removed.
void write_file_atomically(const std::string& path, std::string_view bytes);

}  // namespace platform
