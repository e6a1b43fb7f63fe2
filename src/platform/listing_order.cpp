// The listing order of the stored pictures, the same on every platform: NTFS
// compares names by its upper-case table, which for the pictures' ASCII names
// is ASCII upper case ("_x.png" after "Z.png"). Names equal but for case keep
// a fixed order too.
#include <algorithm>
#include <string_view>

#include "platform/path_rules.h"

namespace platform {

namespace {
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; }
}  // namespace

bool listing_order_less(std::string_view a, std::string_view b) {
  const auto less = [](char x, char y) {
    return upper(static_cast<unsigned char>(x)) < upper(static_cast<unsigned char>(y));
  };
  const bool folded_less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less);
  const bool folded_greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less);
  if (folded_less || folded_greater) return folded_less;
  return a < b;
}

}  // namespace platform
