/*
 * Windows path rules: either slash separates components, and found paths are written with forward
 * slashes.
 */
#include "platform/path_rules.h"

#include <algorithm>

namespace platform {

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

std::string_view last_path_component(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  // With no separator the whole path is the component; "a\b/c" gives "c".
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string written_found_path(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace platform
