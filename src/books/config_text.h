#pragma once
// The text rules of config.ini: its default text, how it is read, the lines
// the program writes, and how lines are appended and removed. Pure functions
// on bytes; opening and writing the file is the caller's business.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace books {

// A config.ini text that cannot be read or edited. The message names the
// line (and, for bad UTF-8, the byte offset); line() is 0 when no single
// line is at fault.
class config_error : public std::runtime_error {
 public:
  explicit config_error(const std::string& text, std::size_t line = 0)
      : std::runtime_error(text), line_(line) {}
  std::size_t line() const { return line_; }

 private:
  std::size_t line_;
};

// The text a new config.ini receives: 12 lines, each ended by CR LF,
// UTF-8 without byte-order mark.
std::string_view default_config_text();

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Splits text into lines the way a text-mode read does: LF, CR LF and a lone
// CR each end a line. Every returned line keeps its end as a single "\n";
// the last line may have none. A byte-order mark stays as text.
// Throws config_error when the text is not valid UTF-8.
std::vector<std::string> read_lines(std::string_view text);

// What one read of config.ini yields.
struct config_values {
  std::vector<std::string> book_name_list;
  std::vector<std::string> book_executable_list;  // parallel to book_name_list
  std::optional<std::string> background_path;     // none without an image line
  std::optional<std::string> background_color;    // the current one without a line
  std::string tool_bar_color;                     // the current one without a line
  std::vector<std::string> schedule_lines;        // "AutoOpen" lines, whole
};

// Reads the whole text. The two current colours are kept when the text has
// no line for them. Throws config_error at the first fault: bad UTF-8, a
// book or look line without exactly one ">", or (after the scan) a book
// value without exactly one "~".
config_values parse_config(std::string_view bytes,
                           const std::optional<std::string>& current_background_color,
                           const std::string& current_tool_bar_color);

// The old text, one line end and the new line, with no line end after it;
// every line end written as CR LF. Throws config_error on bad UTF-8.
std::string append_line(std::string_view old_bytes, std::string_view new_line);

// The same for several new lines in one pass, each after one line end.
std::string append_lines(std::string_view old_bytes, const std::vector<std::string_view>& new_lines);

struct removal_result {
  std::string new_bytes;                    // every line end CR LF
  std::vector<std::string> removed_lines;   // as read, with their "\n" if they had one
};

// Removes every line whose text, stripped of white space at both ends (as
// Unicode sees white space: blanks, tabs, line ends, U+3000 ...), begins
// with `prefix`.
removal_result remove_lines_with_prefix(std::string_view bytes, std::string_view prefix);

// Removes every book line that names this book: comments skipped, the
// stripped line must begin with "Add"; its name (without braces) and path
// (without braces and double quotes) must equal the given ones exactly.
// A stripped book line without exactly one ">" throws config_error before
// anything is produced; one whose value lacks exactly one "~" stays.
removal_result remove_book_lines(std::string_view bytes, std::string_view book_name,
                                 std::string_view book_path);

// "Add>{name}~{path}"
std::string book_line(std::string_view name, std::string_view path);

// prefix + "{\"" + value + "\"}", e.g. look_line("SetBackground>", "a.png").
std::string look_line(std::string_view prefix, std::string_view value);

}  // namespace books
