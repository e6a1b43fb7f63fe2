#pragma once
// Small text rules shared by the schedule reader and the schedule editor:
// Unicode blanks, Unicode decimal digits and whole numbers, all on UTF-8 text.
#include <string>
#include <string_view>

namespace scheduler {

// A white-space character: the ASCII blanks and separators U+0009..U+000D and
// U+001C..U+001F, the space, and the Unicode spaces and line separators
// (U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000 — the ideographic space that Chinese input methods type).
bool is_blank(char32_t c);

// The text without white space at either end. Bytes that are not valid UTF-8
// count as text, never as blanks.
std::string_view strip_blanks(std::string_view text);

// The value 0..9 of a decimal digit of any script (ASCII, full-width, Arabic-
// Indic, …), or -1 for any other character.
int decimal_digit_value(char32_t c);

// An RE2 character class (with its brackets) that matches exactly the
// characters for which decimal_digit_value() is not -1.
const std::string& decimal_digit_class();

// An RE2 character class (with its brackets) that matches exactly the
// characters for which is_blank() is true.
const std::string& blank_class();

// The value of a run of decimal digits (any script, leading zeros allowed);
// a value above the largest int gives the largest int. Throws
// std::invalid_argument when the text is empty or holds anything else.
int digits_value_clamped(std::string_view digits);

// A whole number as a person types it: blanks around it, an optional leading
// "+" or "-", decimal digits of any script, single underscores between digits
// ("1_000"). Throws std::invalid_argument (not a whole number) or
// std::out_of_range (does not fit in an int); the message quotes the text.
int read_whole_number(std::string_view text);

}  // namespace scheduler
