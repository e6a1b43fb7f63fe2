#include "scheduler/text_rules.h"

#include <array>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

namespace scheduler {
namespace {

// The zero of every script's run of ten decimal digits (Unicode 14, category
// Nd); each run holds the digits 0..9 in order.
constexpr std::array<char32_t, 66> digit_zeros = {
    0x30,    0x660,   0x6f0,   0x7c0,   0x966,   0x9e6,   0xa66,   0xae6,   0xb66,   0xbe6,
    0xc66,   0xce6,   0xd66,   0xde6,   0xe50,   0xed0,   0xf20,   0x1040,  0x1090,  0x17e0,
    0x1810,  0x1946,  0x19d0,  0x1a80,  0x1a90,  0x1b50,  0x1bb0,  0x1c40,  0x1c50,  0xa620,
    0xa8d0,  0xa900,  0xa9d0,  0xa9f0,  0xaa50,  0xabf0,  0xff10,  0x104a0, 0x10d30, 0x11066,
    0x110f0, 0x11136, 0x111d0, 0x112f0, 0x11450, 0x114d0, 0x11650, 0x116c0, 0x11730, 0x118e0,
    0x11950, 0x11c50, 0x11d50, 0x11da0, 0x16a60, 0x16ac0, 0x16b50, 0x1d7ce, 0x1d7d8, 0x1d7e2,
    0x1d7ec, 0x1d7f6, 0x1e140, 0x1e2f0, 0x1e950, 0x1fbf0};

// Decodes the UTF-8 character at the start of `s`; returns its length, or 0
// when the bytes there are not a valid, shortest-form character.
std::size_t decode(std::string_view s, char32_t& out) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<std::uint8_t>(s[0]);
  std::size_t len;
  char32_t c;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  } else if ((b0 & 0xe0) == 0xc0) {
    len = 2;
    c = b0 & 0x1f;
  } else if ((b0 & 0xf0) == 0xe0) {
    len = 3;
    c = b0 & 0x0f;
  } else if ((b0 & 0xf8) == 0xf0) {
    len = 4;
    c = b0 & 0x07;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if ((b & 0xc0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3f);
  }
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[len] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
  out = c;
  return len;
}

// Length of the blank character at the start of `s`, 0 when it is no blank.
std::size_t leading_blank(std::string_view s) {
  char32_t c;
  const std::size_t len = decode(s, c);
  return len != 0 && is_blank(c) ? len : 0;
}

// Length of the blank character at the end of `s`, 0 when it is no blank.
std::size_t trailing_blank(std::string_view s) {
  for (std::size_t len = 1; len <= 4 && len <= s.size(); ++len) {
    const auto b = static_cast<std::uint8_t>(s[s.size() - len]);
    if ((b & 0xc0) == 0x80) continue;  // a continuation byte: look further back
    char32_t c;
    return decode(s.substr(s.size() - len), c) == len && is_blank(c) ? len : 0;
  }
  return 0;
}

std::string quoted(std::string_view text) { return fmt::format("'{}'", text); }

}  // namespace

bool is_blank(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 ||
         c == 0x202f || c == 0x205f || c == 0x3000;
}

std::string_view strip_blanks(std::string_view text) {
  while (std::size_t n = leading_blank(text)) text.remove_prefix(n);
  while (std::size_t n = trailing_blank(text)) text.remove_suffix(n);
  return text;
}

int decimal_digit_value(char32_t c) {
  for (char32_t zero : digit_zeros) {
    if (c >= zero && c <= zero + 9) return static_cast<int>(c - zero);
  }
  return -1;
}

const std::string& decimal_digit_class() {
  static const std::string cls = [] {
    std::string s = "[";
    for (char32_t zero : digit_zeros) {
      s += fmt::format("\\x{{{:x}}}-\\x{{{:x}}}", static_cast<std::uint32_t>(zero),
                       static_cast<std::uint32_t>(zero + 9));
    }
    return s + "]";
  }();
  return cls;
}

const std::string& blank_class() {
  static const std::string cls =
      "[\\x{9}-\\x{d}\\x{1c}-\\x{20}\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}"
      "\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}]";
  return cls;
}

int digits_value_clamped(std::string_view digits) {
  if (digits.empty()) throw std::invalid_argument("no digits");
  long long value = 0;
  while (!digits.empty()) {
    char32_t c;
    const std::size_t len = decode(digits, c);
    const int d = len == 0 ? -1 : decimal_digit_value(c);
    if (d < 0) throw std::invalid_argument("not a digit");
    value = value * 10 + d;
    if (value > INT_MAX) value = INT_MAX;  // stays out of every range a time field has
    digits.remove_prefix(len);
  }
  return static_cast<int>(value);
}

int read_whole_number(std::string_view text) {
  std::string_view rest = strip_blanks(text);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  // The magnitude may reach INT_MAX + 1 for a negative number.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long value = 0;
  bool digit_before = false;  // an underscore must follow a digit ...
  bool too_large = false;
  while (!rest.empty()) {
    if (rest.front() == '_') {
      if (!digit_before) throw std::invalid_argument("not a whole number: " + quoted(text));
      digit_before = false;
      rest.remove_prefix(1);
      continue;
    }
    char32_t c;
    const std::size_t len = decode(rest, c);
    const int d = len == 0 ? -1 : decimal_digit_value(c);
    if (d < 0) throw std::invalid_argument("not a whole number: " + quoted(text));
    if (!too_large) {
      value = value * 10 + d;
      too_large = value > limit;
    }
    digit_before = true;
    rest.remove_prefix(len);
  }
  // ... and be followed by one; no digits at all is no number either.
  if (!digit_before) throw std::invalid_argument("not a whole number: " + quoted(text));
  if (too_large) throw std::out_of_range("number out of range: " + quoted(text));
  return static_cast<int>(negative ? -value : value);
}

}  // namespace scheduler
