// Appending lines to config.ini and removing lines from it. Every rewrite
// turns every line end into CR LF.
#include <algorithm>
#include <string>

#include "books/config_text.h"

namespace books {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Lines from read_lines end in "\n"; the file gets CR LF.
void append_with_crlf(std::string& out, std::string_view line) {
  if (!line.empty() && line.back() == '\n') {
    out.append(line.substr(0, line.size() - 1));
    out += "\r\n";
  } else {
    out.append(line);
  }
}

// Unicode white space: the C0 separators and controls 09-0D and 1C-1F,
// blanks, NEL, no-break and ideographic spaces, line and paragraph separators.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point of valid UTF-8 starting at `pos`; `len` gets its size.
char32_t decode_at(std::string_view s, std::size_t pos, std::size_t& len) {
  const auto b = static_cast<unsigned char>(s[pos]);
  char32_t c;
  if (b < 0x80) {
    len = 1;
    return b;
  } else if (b < 0xE0) {
    len = 2;
    c = b & 0x1F;
  } else if (b < 0xF0) {
    len = 3;
    c = b & 0x0F;
  } else {
    len = 4;
    c = b & 0x07;
  }
  for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[pos + k]) & 0x3F);
  return c;
}

// `s` is valid UTF-8 (it came through read_lines).
std::string_view strip_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t len;
    if (!is_white_space(decode_at(s, begin, len))) break;
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t len;
    if (!is_white_space(decode_at(s, start, len))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

std::string without_chars(std::string_view text, std::string_view drop) {
  std::string out;
  for (char c : text) {
    if (drop.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

// Writes every line not flagged, collects the flagged ones as read.
removal_result rewrite_without(const std::vector<std::string>& lines,
                               const std::vector<bool>& remove) {
  removal_result result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (remove[i]) {
      result.removed_lines.push_back(lines[i]);
    } else {
      append_with_crlf(result.new_bytes, lines[i]);
    }
  }
  return result;
}

}  // namespace

std::string append_line(std::string_view old_bytes, std::string_view new_line) {
  return append_lines(old_bytes, std::vector<std::string_view>{new_line});
}

std::string append_lines(std::string_view old_bytes, const std::vector<std::string_view>& new_lines) {
  const std::vector<std::string> old_lines = read_lines(old_bytes);
  std::size_t added = 0;
  for (std::string_view line : new_lines) {
    if (!is_valid_utf8(line)) throw config_error("config.ini: the new line is not valid UTF-8");
    added += line.size() + 2;
  }
  std::string out;
  out.reserve(old_bytes.size() + old_lines.size() + added + 2);
  for (const std::string& line : old_lines) append_with_crlf(out, line);
  for (std::string_view new_line : new_lines) {
    // The old text's last line may lack its end; the separator is one line
    // end either way, so text that ended with one gets an empty line first.
    out += "\r\n";
    // A line end inside the new line is written as CR LF too, like every other.
    for (const std::string& line : read_lines(new_line)) append_with_crlf(out, line);
  }
  return out;
}

removal_result remove_lines_with_prefix(std::string_view bytes, std::string_view prefix) {
  const std::vector<std::string> lines = read_lines(bytes);
  std::vector<bool> remove(lines.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    remove[i] = starts_with(strip_white_space(lines[i]), prefix);
  }
  return rewrite_without(lines, remove);
}

removal_result remove_book_lines(std::string_view bytes, std::string_view book_name,
                                 std::string_view book_path) {
  const std::vector<std::string> lines = read_lines(bytes);
  std::vector<std::string_view> matched;  // stripped texts of matching book lines
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (starts_with(line, "#")) continue;
    const std::string_view stripped = strip_white_space(line);
    if (!starts_with(stripped, "Add")) continue;
    if (std::count(stripped.begin(), stripped.end(), '>') != 1) {
      throw config_error("config.ini line " + std::to_string(i + 1) +
                             ": a book line needs exactly one \">\"",
                         i + 1);
    }
    const std::string_view value = stripped.substr(stripped.find('>') + 1);
    if (std::count(value.begin(), value.end(), '~') != 1) continue;  // not a book: it stays
    const std::size_t tilde = value.find('~');
    if (without_chars(value.substr(0, tilde), "{}") == book_name &&
        without_chars(value.substr(tilde + 1), "{}\"") == book_path) {
      matched.push_back(stripped);
    }
  }
  std::vector<bool> remove(lines.size(), false);
  if (!matched.empty()) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view stripped = strip_white_space(lines[i]);
      remove[i] = std::find(matched.begin(), matched.end(), stripped) != matched.end();
    }
  }
  return rewrite_without(lines, remove);
}

}  // namespace books
