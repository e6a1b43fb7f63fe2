/*
 * Tests text helpers: trimming Unicode blanks from both ends of UTF-8 text, the value of a decimal
 * digit in any script, reading a run of digits clamped to INT_MAX, and reading a signed whole
 * number that allows blanks around it and underscores between digits.
 */
#include "scheduler/text_rules.h"

#include <climits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace scheduler {
namespace {

TEST(StripBlanks, RemovesUnicodeBlanksAtBothEndsOnly) {
  EXPECT_EQ(strip_blanks(" \t\r\n\v\f a b \x1c\x1f"), "a b");
  EXPECT_EQ(strip_blanks("\xe3\x80\x80\xc2\xa0x\xe2\x80\xa8\xc2\x85"), "x");  // U+3000 U+00A0 .. U+2028 U+0085
  EXPECT_EQ(strip_blanks("   "), "");
  EXPECT_EQ(strip_blanks(""), "");
  // A zero-width space and a broken character are text, not blanks.
  EXPECT_EQ(strip_blanks("\xe2\x80\x8bx"), "\xe2\x80\x8bx");
  // Trimming stops at a broken character. At the end, the broken character is kept. At the start,
  // the blank after it also stays.
  EXPECT_EQ(strip_blanks(" x\xe3\x80"), "x\xe3\x80");
  EXPECT_EQ(strip_blanks("\x80 x "), "\x80 x");
}

TEST(DecimalDigits, KnowsEveryScriptsRunOfTen) {
  EXPECT_EQ(decimal_digit_value(U'0'), 0);
  EXPECT_EQ(decimal_digit_value(U'9'), 9);
  EXPECT_EQ(decimal_digit_value(U'７'), 7);           // full width
  EXPECT_EQ(decimal_digit_value(U'\u0663'), 3);      // Arabic-Indic
  EXPECT_EQ(decimal_digit_value(U'\U0001D7D9'), 1);  // mathematical double-struck
  EXPECT_EQ(decimal_digit_value(U'a'), -1);
  EXPECT_EQ(decimal_digit_value(U'七'), -1);  // a numeral, not a decimal digit
  EXPECT_EQ(decimal_digit_value(U'²'), -1);
}

TEST(DigitsValueClamped, ReadsAndClamps) {
  EXPECT_EQ(digits_value_clamped("0"), 0);
  EXPECT_EQ(digits_value_clamped("0042"), 42);
  // Anything at or past INT_MAX reads as INT_MAX; even 5000 nines clamp rather than overflow or
  // throw.
  EXPECT_EQ(digits_value_clamped("2147483647"), INT_MAX);
  EXPECT_EQ(digits_value_clamped("2147483648"), INT_MAX);
  EXPECT_EQ(digits_value_clamped(std::string(5000, '9')), INT_MAX);
  EXPECT_THROW(digits_value_clamped(""), std::invalid_argument);
  EXPECT_THROW(digits_value_clamped("1a"), std::invalid_argument);
}

TEST(ReadWholeNumber, TakesSignsBlanksAndUnderscores) {
  EXPECT_EQ(read_whole_number(" -12 "), -12);
  EXPECT_EQ(read_whole_number("+0"), 0);
  EXPECT_EQ(read_whole_number("1_000_000"), 1000000);
  // Unlike the clamped reader, a value outside int throws out_of_range, while INT_MIN itself is
  // still accepted.
  EXPECT_EQ(read_whole_number("-2147483648"), INT_MIN);
  EXPECT_THROW(read_whole_number("2147483648"), std::out_of_range);
  EXPECT_THROW(read_whole_number("-2147483649"), std::out_of_range);
  EXPECT_THROW(read_whole_number(std::string(400, '1')), std::out_of_range);
  // Malformed forms throw invalid_argument: a lone sign, a blank inside the number, exponent or
  // hex notation, and an underscore at either end or doubled.
  for (const char* bad : {"", " ", "-", "+ 1", "1 2", "1e3", "0x10", "1_", "_1", "1__2", "--1"}) {
    EXPECT_THROW(read_whole_number(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace scheduler
