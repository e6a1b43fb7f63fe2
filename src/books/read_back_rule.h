#pragma once
// The one rule for every value the program writes into config.ini: it is
// written only when the reader gives back exactly this value. A line end
// splits the line, a character the line is split on moves the value, and a
// character the reader removes shortens it; bytes that are not UTF-8 make the
// whole file unreadable. Each kind of value has its own set.
#include <string>
#include <string_view>
#include <vector>

namespace books {

enum class written_value {
  book_name,      // Add>{name}~{...}: braces removed, ">" and "~" split
  book_path,      // Add>{...}~{path}: braces and double quotes removed too
  look_value,     // SetBackground>{"value"} and the colour lines
  schedule_line,  // AutoOpen>... is kept whole: only a line end breaks it
};

// The characters of `value` that would not come back, each once, in order of
// first appearance, as a user can read them: ">", "{", "\n", "\r", "\xff".
// Empty when the value reads back unchanged.
std::vector<std::string> unreadable_characters(written_value kind, std::string_view value);

// The value as a message box can show it: line ends as "\n" and "\r", bytes
// that are not UTF-8 as "\xNN", everything else as it is.
std::string printable_value(std::string_view value);

// The warning text for a refused value: names it and its characters.
std::string refusal_text(std::string_view value, const std::vector<std::string>& characters);

}  // namespace books
