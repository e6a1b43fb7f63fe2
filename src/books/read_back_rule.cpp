/*
 * Checks each value before it is written to config.ini and builds the warning for a refused one.
 * unreadable_characters walks the value one UTF-8 sequence at a time through sequence_length. It
 * collects each invalid byte as an escape, and each single-byte character found in the kind's
 * breaking set. printable_value uses the same walk to render a value for a message box, and
 * refusal_text combines the two into the warning text.
 */
#include "books/read_back_rule.h"

#include <algorithm>
#include <cstdio>

#include "books/config_text.h"

namespace books {

namespace {

// Only single-byte characters are looked up in these sets, so each set holds ASCII only; the last
// return covers a value outside the enum.
std::string_view breaking_characters(written_value kind) {
  switch (kind) {
    case written_value::book_name:
      return "\r\n>~{}";
    case written_value::book_path:
      return "\r\n>~{}\"";
    case written_value::look_value:
      return "\r\n>{}\"";
    case written_value::schedule_line:
      return "\r\n";
  }
  return "\r\n";
}

std::string shown(char c) {
  if (c == '\n') return "\\n";
  if (c == '\r') return "\\r";
  return std::string(1, c);
}

std::string escaped_byte(unsigned char b) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", b);
  return text;
}

// Length of the well-formed UTF-8 sequence at `i`, or 0.
std::size_t sequence_length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  // Lead bytes 0xC0, 0xC1 and those above 0xF4 give 0. For example, 0xE4 gives 3, and the three
  // bytes count only if is_valid_utf8 accepts them.
  std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  return is_valid_utf8(s.substr(i, len)) ? len : 0;
}

void add_once(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

}  // namespace

std::vector<std::string> unreadable_characters(written_value kind, std::string_view value) {
  const std::string_view breaking = breaking_characters(kind);
  std::vector<std::string> found;
  for (std::size_t i = 0; i < value.size();) {
    const std::size_t len = sequence_length(value, i);
    if (len == 0) {
      // An invalid byte is skipped on its own, so the byte after it is tried as a fresh start:
      // "\xff" then "A" gives one escape and nothing for "A".
      add_once(found, escaped_byte(static_cast<unsigned char>(value[i])));
      ++i;
      continue;
    }
    // A multi-byte character never matches here, and add_once keeps only the first occurrence, so
    // ">>" yields a single ">".
    if (len == 1 && breaking.find(value[i]) != std::string_view::npos) add_once(found, shown(value[i]));
    i += len;
  }
  return found;
}

std::string printable_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size();) {
    const std::size_t len = sequence_length(value, i);
    if (len == 0) {
      out += escaped_byte(static_cast<unsigned char>(value[i]));
      ++i;
    } else if (len == 1 && (value[i] == '\n' || value[i] == '\r')) {
      out += shown(value[i]);
      ++i;
    } else {
      out.append(value.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string refusal_text(std::string_view value, const std::vector<std::string>& characters) {
  std::string listed;
  for (const std::string& c : characters) {
    if (!listed.empty()) listed += " ";
    listed += "\"" + c + "\"";
  }
  return "無法寫入設定檔: " + printable_value(value) + "\n含有設定檔無法原樣保存的字元: " + listed;
}

}  // namespace books
