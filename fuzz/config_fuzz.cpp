// The config.ini reader and the two rewrites (append a line, remove lines by
// prefix) on arbitrary bytes. Input: text [0xFF new line [0xFF prefix]].
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "books/config_text.h"
#include "fuzz_support.h"
#include "text_oracle.h"

namespace {

using books::config_error;

// read_lines must give back the text, line ends turned into "\n", cut after
// every "\n", with no empty line.
void check_read_lines(std::string_view text, const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    FUZZ_CHECK(!line.empty());
    FUZZ_CHECK(line.find('\r') == std::string::npos);
    const std::size_t lf = line.find('\n');
    FUZZ_CHECK(lf == std::string::npos || lf == line.size() - 1);
    if (i + 1 < lines.size()) FUZZ_CHECK(line.back() == '\n');
    joined += line;
  }
  FUZZ_CHECK(joined == fuzz::to_lf(text));
}

struct parse_outcome {
  std::optional<books::config_values> values;
  std::size_t error_line = 0;
};

parse_outcome parse(std::string_view text) {
  parse_outcome out;
  try {
    out.values = books::parse_config(text, std::string("#123456"), "#abcdef");
  } catch (const config_error& e) {
    out.error_line = e.line();
  }
  return out;
}

// The reader restated line by line: a comment is skipped; "Add",
// "SetBackgroundColor", "SetBackground" and "SetToolBarColor>" lines need one
// ">"; book values need one "~", but only once every line has passed.
parse_outcome read_by_hand(const std::vector<std::string>& lines) {
  books::config_values v;
  v.background_color = "#123456";
  v.tool_bar_color = "#abcdef";
  std::vector<std::pair<std::string, std::size_t>> book_values;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (fuzz::begins_with(line, "#")) continue;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const bool book = fuzz::begins_with(line, "Add");
    const bool colour = fuzz::begins_with(line, "SetBackgroundColor");
    const bool image = !colour && fuzz::begins_with(line, "SetBackground");
    const bool bar = fuzz::begins_with(line, "SetToolBarColor>");
    if (book || colour || image || bar) {
      if (fuzz::count_of(line, '>') != 1) return {std::nullopt, i + 1};
      const std::string value = line.substr(line.find('>') + 1);
      if (book) book_values.emplace_back(value, i + 1);
      if (colour) v.background_color = fuzz::erase_chars(value, "{}\"");
      if (image) v.background_path = fuzz::erase_chars(value, "{}\"");
      if (bar) v.tool_bar_color = fuzz::erase_chars(value, "{}\"");
    } else if (fuzz::begins_with(line, "AutoOpen")) {
      v.schedule_lines.push_back(line);
    }
  }
  for (const auto& [value, number] : book_values) {
    if (fuzz::count_of(value, '~') != 1) return {std::nullopt, number};
    const std::size_t tilde = value.find('~');
    v.book_name_list.push_back(fuzz::erase_chars(value.substr(0, tilde), "{}"));
    v.book_executable_list.push_back(fuzz::erase_chars(value.substr(tilde + 1), "{}\""));
  }
  return {std::move(v), 0};
}

bool same_values(const books::config_values& a, const books::config_values& b) {
  return a.book_name_list == b.book_name_list && a.book_executable_list == b.book_executable_list &&
         a.background_path == b.background_path && a.background_color == b.background_color &&
         a.tool_bar_color == b.tool_bar_color && a.schedule_lines == b.schedule_lines;
}

void check_append(std::string_view text, std::string_view new_line, bool text_valid,
                  const std::vector<std::string>& lines) {
  std::string out;
  try {
    out = books::append_line(text, new_line);
  } catch (const config_error&) {
    FUZZ_CHECK(!text_valid || !books::is_valid_utf8(new_line));
    return;
  }
  FUZZ_CHECK(text_valid && books::is_valid_utf8(new_line));
  FUZZ_CHECK(fuzz::only_crlf_line_ends(out));

  // The old lines, each ended; one separating line end, which leaves an
  // empty line when the old text already ended with one; then the new line.
  std::vector<std::string> expected = lines;
  if (expected.empty() || expected.back().back() == '\n') {
    expected.push_back("\n");
  } else {
    expected.back() += '\n';
  }
  for (const std::string& l : books::read_lines(new_line)) expected.push_back(l);
  FUZZ_CHECK(books::read_lines(out) == expected);
}

void check_removal(std::string_view text, std::string_view prefix, bool text_valid,
                   const std::vector<std::string>& lines) {
  books::removal_result result;
  try {
    result = books::remove_lines_with_prefix(text, prefix);
  } catch (const config_error&) {
    FUZZ_CHECK(!text_valid);
    return;
  }
  FUZZ_CHECK(text_valid);
  FUZZ_CHECK(fuzz::only_crlf_line_ends(result.new_bytes));

  std::vector<std::string> kept, removed;
  for (const std::string& line : lines) {
    (fuzz::begins_with(fuzz::strip(line), prefix) ? removed : kept).push_back(line);
  }
  FUZZ_CHECK(result.removed_lines == removed);
  const std::vector<std::string> reread = books::read_lines(result.new_bytes);
  FUZZ_CHECK(reread.size() == kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Kept lines come back as they were read: only a line that had an end
    // has one.
    FUZZ_CHECK(reread[i] == kept[i]);
    FUZZ_CHECK(!fuzz::begins_with(fuzz::strip(reread[i]), prefix));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> fields = fuzz::split_fields(input, 3);
  const std::string_view text = fields[0];
  const std::string_view new_line = fields.size() > 1 ? fields[1] : "Add>{書}~{/usr/bin/true}";
  const std::string_view prefix = fields.size() > 2 ? fields[2] : "Add";

  const bool text_valid = books::is_valid_utf8(text);
  std::vector<std::string> lines;
  try {
    lines = books::read_lines(text);
    FUZZ_CHECK(text_valid);
    check_read_lines(text, lines);
  } catch (const config_error& e) {
    FUZZ_CHECK(!text_valid);
    FUZZ_CHECK(e.line() >= 1);
  }

  const parse_outcome outcome = parse(text);
  if (!text_valid) {
    FUZZ_CHECK(!outcome.values);
  } else {
    const parse_outcome expected = read_by_hand(lines);
    FUZZ_CHECK(outcome.values.has_value() == expected.values.has_value());
    if (outcome.values) {
      FUZZ_CHECK(same_values(*outcome.values, *expected.values));
    } else {
      FUZZ_CHECK(outcome.error_line == expected.error_line);
    }
    // Rewriting every line end as CR LF (a removal that matches nothing)
    // must not change what the file says.
    const books::removal_result rewritten = books::remove_lines_with_prefix(text, "\xFF");
    FUZZ_CHECK(rewritten.removed_lines.empty());
    const parse_outcome again = parse(rewritten.new_bytes);
    FUZZ_CHECK(again.values.has_value() == outcome.values.has_value());
    if (outcome.values) {
      FUZZ_CHECK(same_values(*again.values, *outcome.values));
    } else {
      FUZZ_CHECK(again.error_line == outcome.error_line);
    }
  }

  check_append(text, new_line, text_valid, lines);
  check_removal(text, prefix, text_valid, lines);
  return 0;
}
