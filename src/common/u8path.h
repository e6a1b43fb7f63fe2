#pragma once
// Paths are UTF-8 text everywhere in the program. A std::filesystem::path made
// from a plain std::string would read it in the system's narrow code page on
// Windows, so paths cross into and out of std::filesystem as UTF-8 explicitly.
#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
