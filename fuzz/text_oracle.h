#pragma once
// Plain, slow restatements of the text rules the fuzz targets check the
// program's code against. Written apart from the program's code on purpose:
// a shared mistake would hide itself.
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The code points of valid UTF-8 text with the byte offset of each.
struct code_point {
  char32_t value;
  std::size_t offset;
  std::size_t size;
};

inline std::vector<code_point> decode_valid_utf8(std::string_view s) {
  std::vector<code_point> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out.push_back({c, i, n});
    i += n;
  }
  return out;
}

// Unicode white space: the separators and controls 09-0D and 1C-1F, the
// space characters (category Zs), NEL and the line and paragraph separators.
inline bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005:
    case 0x2006: case 0x2007: case 0x2008: case 0x2009: case 0x200A:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return false;
  }
}

// Valid UTF-8 text without white space at either end.
inline std::string strip(std::string_view s) {
  const std::vector<code_point> cps = decode_valid_utf8(s);
  std::size_t first = 0, last = cps.size();
  while (first < last && is_unicode_space(cps[first].value)) ++first;
  while (last > first && is_unicode_space(cps[last - 1].value)) --last;
  if (first == last) return {};
  const std::size_t begin = cps[first].offset;
  const std::size_t end = cps[last - 1].offset + cps[last - 1].size;
  return std::string(s.substr(begin, end - begin));
}

inline bool begins_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

inline bool contains_any(std::string_view s, std::string_view chars) {
  return s.find_first_of(chars) != std::string_view::npos;
}

inline std::size_t count_of(std::string_view s, char c) {
  std::size_t n = 0;
  for (char x : s) n += x == c;
  return n;
}

inline std::string erase_chars(std::string_view s, std::string_view chars) {
  std::string out;
  for (char c : s) {
    if (chars.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

// Every CR LF and every lone CR turned into LF.
inline std::string to_lf(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Whether every line end of `s` is CR LF: no lone CR, no bare LF.
inline bool only_crlf_line_ends(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) return false;
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace fuzz
