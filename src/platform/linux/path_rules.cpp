/*
 * Linux path rules, where '/' is the only separator.
 */
#include "platform/path_rules.h"

namespace platform {

bool is_path_separator(char c) { return c == '/'; }

std::string_view last_path_component(std::string_view path) {
  const std::size_t cut = path.rfind('/');
  // Without a '/' the whole path is returned; a trailing '/' gives an empty view.
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string written_found_path(std::string_view path) { return std::string(path); }

}  // namespace platform
