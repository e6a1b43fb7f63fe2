#pragma once
#include <string>
#include <string_view>

// Joins two path pieces with one "/" unless the first already ends with one.
inline std::string join_path(std::string_view first, std::string_view second) {
  std::string out(first);
  if (!out.empty() && out.back() != '/') out += '/';
  out += second;
  return out;
}
