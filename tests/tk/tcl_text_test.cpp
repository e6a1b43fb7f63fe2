// Tcl's own form of UTF-8 (NUL as C0 80, characters beyond U+FFFF as two
// surrogate halves) converted to standard UTF-8 and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/config_text.h"
#include "tk/tcl_text.h"

namespace {

using namespace std::string_literals;

struct conversion {
  std::string tcl;
  std::string standard;
};

TEST(tcl_text, surrogate_pairs_and_the_two_byte_nul_become_standard_utf8) {
  const std::vector<conversion> cases = {
      {"\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},                 // U+1F600
      {"\xED\xA0\x80\xED\xB0\x80", "\xF0\x90\x80\x80"},                 // U+10000, the first
      {"\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},                 // U+10FFFF, the last
      {"a\xED\xA0\xBD\xED\xB8\x80" "b\xED\xA0\xBD\xED\xB8\x81", "a\xF0\x9F\x98\x80" "b\xF0\x9F\x98\x81"},
      {"\xC0\x80", "\0"s},
      {"x\xC0\x80y\xC0\x80", "x\0y\0"s},
      {"書\xED\xA0\xBD\xED\xB8\x80名\xC0\x80", "書\xF0\x9F\x98\x80名\0"s},
  };
  for (const conversion& c : cases) {
    EXPECT_EQ(tk::from_tcl_text(c.tcl), c.standard);
    EXPECT_TRUE(books::is_valid_utf8(tk::from_tcl_text(c.tcl)));
  }
}

TEST(tcl_text, standard_text_and_what_cannot_be_paired_stay_as_they_are) {
  const std::vector<std::string> unchanged = {
      "",
      "plain [exec touch X] $env(HOME) {} \\ \" ;",
      "書名 電子書",
      "\xED\x9E\xA3",                      // U+D7A3, a Hangul syllable: ED but no surrogate
      "\xF0\x9F\x98\x80",                  // already standard
      "\xED\xA0\xBD",                      // a lone high half
      "\xED\xB8\x80",                      // a lone low half
      "\xED\xB8\x80\xED\xA0\xBD",          // low before high
      "\xED\xA0\xBD\xED\xA0\xBD",          // two high halves
      "\xED\xA0\xBDx\xED\xB8\x80",         // something between the halves
      "\xED\xA0\xBD\xED\xB8",              // cut off at the end
      "\xC0",                              // C0 at the end
      "\xC0\x81",                          // not the NUL form
  };
  for (const std::string& s : unchanged) EXPECT_EQ(tk::from_tcl_text(s), s);
}

TEST(tcl_text, nul_bytes_go_to_tcl_as_c0_80_and_come_back) {
  EXPECT_EQ(tk::to_tcl_text("a\0b"s), "a\xC0\x80" "b");
  EXPECT_EQ(tk::to_tcl_text("\0\0"s), "\xC0\x80\xC0\x80");
  EXPECT_EQ(tk::to_tcl_text("no nul 書 \xF0\x9F\x98\x80"), "no nul 書 \xF0\x9F\x98\x80");
  for (const std::string& s : {"\0"s, "x\0y\0"s, "書\0\xF0\x9F\x98\x80\0"s, "plain"s})
    EXPECT_EQ(tk::from_tcl_text(tk::to_tcl_text(s)), s);
}

}  // namespace
