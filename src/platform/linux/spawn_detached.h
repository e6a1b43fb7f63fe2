#pragma once
// The one way this layer starts another program: posix_spawn from an argument
// vector, no shell, nothing redirected, no waiting; the child is reaped in the
// background so it never lingers as a zombie.
#include <string>
#include <vector>

namespace platform::detail {

// argv[0] is the program: a path when `search_path` is false, otherwise a
// name looked up in PATH (still without a shell). Throws os_error when the
// system refuses, EINVAL for an argument holding a NUL byte.
void spawn_detached(const std::vector<std::string>& argv, bool search_path);

}  // namespace platform::detail
