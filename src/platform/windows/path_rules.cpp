#include "platform/path_rules.h"

#include <algorithm>

namespace platform {

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

std::string_view last_path_component(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string written_found_path(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

namespace {
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; }
}  // namespace

// NTFS compares names by its upper-case table; for the ASCII names of the
// pictures that is ASCII upper case.
bool listing_order_less(std::string_view a, std::string_view b) {
  const auto less = [](char x, char y) {
    return upper(static_cast<unsigned char>(x)) < upper(static_cast<unsigned char>(y));
  };
  const bool folded_less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less);
  const bool folded_greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less);
  if (folded_less || folded_greater) return folded_less;
  return a < b;
}

}  // namespace platform
