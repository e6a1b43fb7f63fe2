// Reading config.ini: each line judged by its text exactly as read.
#include <algorithm>
#include <string>

#include "books/config_text.h"

namespace books {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string without_chars(std::string_view text, std::string_view drop) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (drop.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

std::string line_fault(std::size_t line, std::string_view what) {
  return "config.ini line " + std::to_string(line) + ": " + std::string(what);
}

// The text after the one ">" of a book or look line.
std::string_view value_after_marker(std::string_view line, std::size_t number,
                                    std::string_view kind) {
  // The count covers the whole line, so a value holding its own ">" is refused, as is a line with
  // none.
  if (std::count(line.begin(), line.end(), '>') != 1) {
    throw config_error(line_fault(number, std::string(kind) + " needs exactly one \">\""), number);
  }
  // For SetBackground>{"a.png"} this returns {"a.png"}, which the caller strips of braces and
  // quotes.
  return line.substr(line.find('>') + 1);
}

}  // namespace

config_values parse_config(std::string_view bytes,
                           const std::optional<std::string>& current_background_color,
                           const std::string& current_tool_bar_color) {
  config_values values;
  // Starting from the current colours keeps them when the text has no line for them; a later line
  // of the same kind overwrites an earlier one.
  values.background_color = current_background_color;
  values.tool_bar_color = current_tool_bar_color;

  // Each book value keeps its line number so the fault found in the second pass can name that
  // line.
  struct raw_book {
    std::string value;
    std::size_t line;
  };
  std::vector<raw_book> raw_books;

  const std::vector<std::string> lines = read_lines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t number = i + 1;
    std::string_view line = lines[i];
    // Tested on the raw line, so " #Add" is no comment, but it is not a book line either.
    if (starts_with(line, "#")) continue;
    // read_lines ends lines only with "\n"; dropping it keeps it out of every value.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);

    if (starts_with(line, "Add")) {
      raw_books.push_back({std::string(value_after_marker(line, number, "a book line")), number});
    } else if (starts_with(line, "SetBackgroundColor")) {
      values.background_color =
          without_chars(value_after_marker(line, number, "a background-colour line"), "{}\"");
    } else if (starts_with(line, "SetBackground")) {
      values.background_path =
          without_chars(value_after_marker(line, number, "a background-image line"), "{}\"");
    } else if (starts_with(line, "SetToolBarColor>")) {
      values.tool_bar_color =
          without_chars(value_after_marker(line, number, "a tool-bar-colour line"), "{}\"");
    } else if (starts_with(line, "AutoOpen")) {
      // Stored without their line end and with no ">" check.
      values.schedule_lines.emplace_back(line);
    }
  }

  // Book values are split only once every line has been judged, so a bad
  // directive line anywhere is reported before a bad book value.
  for (const raw_book& book : raw_books) {
    const std::string_view value = book.value;
    // "{a}~{b}" splits into name "a" and path "b"; a name holding "~" is refused.
    if (std::count(value.begin(), value.end(), '~') != 1) {
      throw config_error(line_fault(book.line, "a book value needs exactly one \"~\""), book.line);
    }
    const std::size_t tilde = value.find('~');
    // The name loses only braces: {"A"}~{"p"} gives the name "A" with its quotes kept and the path
    // p.
    values.book_name_list.push_back(without_chars(value.substr(0, tilde), "{}"));
    values.book_executable_list.push_back(without_chars(value.substr(tilde + 1), "{}\""));
  }
  return values;
}

}  // namespace books
