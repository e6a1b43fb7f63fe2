#pragma once
// Replacing a file whole, the way careful editors do. The bytes go to a
// temporary file in the same folder that takes the old file's mode, owner and
// group and is then renamed over it, so a crash or a full disk never leaves a
// half-written file. Where a rename could not keep the file as it is (a
// folder the user may not write, a file with more than one hard link, an
// owner the user cannot give), the file is written in place and flushed.
// A symbolic link is followed: the file it points to is written and the link
// stays. A file the user may not write is refused with the system's reason.
#include <string>
#include <string_view>

namespace platform {

// Throws os_error on any failure; the old file is then untouched and no
// temporary file is left.
void write_file_atomically(const std::string& path, std::string_view bytes);

// The prefix of the temporary files' names. A writer that was killed between
// naming its file and the rename leaves one behind; the first write into a
// folder removes those whose process no longer runs.
inline constexpr std::string_view temp_file_prefix = ".corvane-tmp-";

// The same removal without a write, for the folder that holds `path` (the
// file a link points to): a start that only reads the file clears them too.
void remove_orphaned_temp_files_beside(const std::string& path);

// Tests: false makes every write use a named temporary file from the start,
// as on a file system without unnamed ones.
void use_unnamed_temp_files_for_tests(bool use);

}  // namespace platform
