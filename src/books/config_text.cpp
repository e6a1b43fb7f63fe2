// Default text, UTF-8 checking, line splitting and the written line forms.
#include "books/config_text.h"

#include <string>

namespace books {

std::string_view default_config_text() {
  static constexpr std::string_view text =
      "###Corvane專用設定檔###\r\n"
      "# 此設定檔可用來新增電子書至App內的列表\r\n"
      "# '#' 是註釋(要應用設定檔的某一行請把'#' 刪除\r\n"
      "\r\n"
      "### 使用方法 ###\r\n"
      "# Add>{電子書名稱}~{可執行檔路徑}\r\n"
      "# 新增完記得把 '#' 刪掉\r\n"
      "# > 設定主介面背景 <\r\n"
      "# SetBackground>{背景路徑}\r\n"
      "# > 設定主介面顏色 <\r\n"
      "# SetBackgroundColor>{HTML顏色}\r\n"
      "# ======================================\r\n";
  return text;
}

namespace {

// Offset of the first byte that does not start a well-formed sequence, or
// npos. Well-formed as in the Unicode standard (table 3-7): this is what
// rejects overlongs, surrogates and code points above U+10FFFF.
std::size_t first_invalid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      if (b == 0xE0) lo = 0xA0;       // overlong
      if (b == 0xED) hi = 0x9F;       // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;       // overlong
      if (b == 0xF4) hi = 0x8F;       // above U+10FFFF
    } else {
      return i;
    }
    if (i + 1 >= n || p[i + 1] < lo || p[i + 1] > hi) return i;
    for (std::size_t k = 2; k < len; ++k) {
      if (i + k >= n || p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
    }
    i += len;
  }
  return std::string_view::npos;
}

// 1-based number of the line that holds byte `offset`, counting line ends
// as read_lines does.
std::size_t line_of_offset(std::string_view s, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < s.size(); ++i) {
    if (s[i] == '\n') {
      ++line;
    } else if (s[i] == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      ++line;
    }
  }
  return line;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  return first_invalid_utf8(bytes) == std::string_view::npos;
}

std::vector<std::string> read_lines(std::string_view text) {
  if (const std::size_t bad = first_invalid_utf8(text); bad != std::string_view::npos) {
    const std::size_t line = line_of_offset(text, bad);
    throw config_error("config.ini: not valid UTF-8 at byte offset " + std::to_string(bad) +
                           " (line " + std::to_string(line) + ")",
                       line);
  }
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      current += '\n';
      lines.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

std::string book_line(std::string_view name, std::string_view path) {
  std::string line = "Add>{";
  line += name;
  line += "}~{";
  line += path;
  line += "}";
  return line;
}

std::string look_line(std::string_view prefix, std::string_view value) {
  std::string line(prefix);
  line += "{\"";
  line += value;
  line += "\"}";
  return line;
}

}  // namespace books
