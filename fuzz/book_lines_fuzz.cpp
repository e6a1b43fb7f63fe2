// The book-line matcher behind deleting a book, on arbitrary bytes.
// Input: text [0xFF book name [0xFF book path]].
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/config_text.h"
#include "books/read_back_rule.h"
#include "fuzz_support.h"
#include "text_oracle.h"

namespace {

using books::config_error;

// What deleting should do to one line, restated from the rules: comments
// stay, a stripped line beginning "Add" is a book line that needs one ">",
// its value needs one "~" to name a book at all.
enum class verdict { stays, removed, fault };

verdict judge(const std::string& line, std::string_view name, std::string_view path) {
  if (fuzz::begins_with(line, "#")) return verdict::stays;
  const std::string stripped = fuzz::strip(line);
  if (!fuzz::begins_with(stripped, "Add")) return verdict::stays;
  if (fuzz::count_of(stripped, '>') != 1) return verdict::fault;
  const std::string value = stripped.substr(stripped.find('>') + 1);
  if (fuzz::count_of(value, '~') != 1) return verdict::stays;
  const std::size_t tilde = value.find('~');
  const bool same = fuzz::erase_chars(value.substr(0, tilde), "{}") == name &&
                    fuzz::erase_chars(value.substr(tilde + 1), "{}\"") == path;
  return same ? verdict::removed : verdict::stays;
}

std::optional<books::removal_result> remove(std::string_view text, std::string_view name,
                                            std::string_view path) {
  try {
    return books::remove_book_lines(text, name, path);
  } catch (const config_error& e) {
    FUZZ_CHECK(e.line() >= 1);
    return std::nullopt;
  }
}

// A book added with the program's own line form is found again by the
// matcher and read back by the reader, whatever else the file holds.
void check_added_book(std::string_view text, std::string_view name, std::string_view path,
                      const std::optional<books::removal_result>& before) {
  // What the one read-back rule lets through must come back exactly.
  if (!books::unreadable_characters(books::written_value::book_name, name).empty() ||
      !books::unreadable_characters(books::written_value::book_path, path).empty())
    return;

  const std::string added = books::append_line(text, books::book_line(name, path));
  const std::optional<books::removal_result> after = remove(added, name, path);
  FUZZ_CHECK(after.has_value() == before.has_value());
  if (!after) return;
  FUZZ_CHECK(after->removed_lines.size() == before->removed_lines.size() + 1);
  FUZZ_CHECK(after->removed_lines.back() == books::book_line(name, path));

  try {
    const books::config_values values = books::parse_config(added, std::nullopt, "#000000");
    FUZZ_CHECK(!values.book_name_list.empty());
    FUZZ_CHECK(values.book_name_list.back() == name);
    FUZZ_CHECK(values.book_executable_list.back() == path);
  } catch (const config_error&) {
    // The old text has a fault of its own; the new line must not be it.
    try {
      books::parse_config(text, std::nullopt, "#000000");
    } catch (const config_error&) {
      return;
    }
    FUZZ_CHECK(!"the added book line made a readable file unreadable");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> fields = fuzz::split_fields(input, 3);
  const std::string_view text = fields[0];
  const std::string_view name = fields.size() > 1 ? fields[1] : "書";
  const std::string_view path = fields.size() > 2 ? fields[2] : "/usr/bin/true";

  const std::optional<books::removal_result> result = remove(text, name, path);
  if (!books::is_valid_utf8(text)) {
    FUZZ_CHECK(!result);
    return 0;
  }

  const std::vector<std::string> lines = books::read_lines(text);
  bool fault = false;
  std::vector<std::string> kept, removed;
  for (const std::string& line : lines) {
    switch (judge(line, name, path)) {
      case verdict::fault: fault = true; break;
      case verdict::removed: removed.push_back(line); break;
      case verdict::stays: kept.push_back(line); break;
    }
  }
  FUZZ_CHECK(result.has_value() == !fault);
  if (result) {
    FUZZ_CHECK(result->removed_lines == removed);
    FUZZ_CHECK(fuzz::only_crlf_line_ends(result->new_bytes));
    FUZZ_CHECK(books::read_lines(result->new_bytes) == kept);
  }
  check_added_book(text, name, path, result);
  return 0;
}
