// The asset line: how it is read, formed and split, as pure text rules.
#include "base64_assets_data/asset_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using base64_assets_data::asset_line;
using base64_assets_data::asset_line_for;
using base64_assets_data::format_asset_line;
using base64_assets_data::parse_asset_line;
using base64_assets_data::split_file_name;
using base64_assets_data::split_lines;
using base64_assets_data::with_crlf;

// One reading case: the line given to parse_asset_line and what it must yield, std::nullopt where
// the line is refused; `what` is streamed into a failure message so the case is named.
struct read_case {
  const char* what;
  std::string line;
  std::optional<asset_line> expected;
};

TEST(AssetLine, ReadsLinesByTheStoredPattern) {
  // Together the cases fix the pattern. The name holds only ASCII letters, digits and underscores
  // and is split at its last underscore, so "IMG_0228_JPG" gives "IMG_0228" and "JPG", and
  // "___png" gives "__" and "png". Then come exactly one blank, "=", one blank and a double-quoted
  // image ending at the first closing quote. "_png" is refused because the name part would be
  // empty.
  const read_case cases[] = {
      {"plain", R"(clock_png = "AAAA")", asset_line{"clock", "png", "AAAA"}},
      {"name ends at the last underscore", R"(IMG_0228_JPG = "/9j/")", asset_line{"IMG_0228", "JPG", "/9j/"}},
      {"underscores in the name", R"(half_life_ico = "AA==")", asset_line{"half_life", "ico", "AA=="}},
      {"digits in the extension", R"(a_png2 = "x")", asset_line{"a", "png2", "x"}},
      {"empty image", R"(empty_txt = "")", asset_line{"empty", "txt", ""}},
      {"text after the closing quote ignored", R"(a_png = "QQ==" and "more")", asset_line{"a", "png", "QQ=="}},
      {"image ends at the first quote", R"(a_png = "ab"cd")", asset_line{"a", "png", "ab"}},
      {"image may hold any other character", R"(a_png = "x y=z!")", asset_line{"a", "png", "x y=z!"}},
      {"name of underscores", R"(___png = "x")", asset_line{"__", "png", "x"}},
      {"trailing CR stays after the quote", "a_png = \"x\"\r", asset_line{"a", "png", "x"}},
      {"a leading blank", R"( a_png = "x")", std::nullopt},
      {"an empty line", "", std::nullopt},
      {"a hyphen in the name", R"(add-book_png = "x")", std::nullopt},
      {"a dot in the name", R"(a.b_png = "x")", std::nullopt},
      {"a non-ASCII letter", "caf\xc3\xa9_png = \"x\"", std::nullopt},
      {"no extension", R"(README_ = "x")", std::nullopt},
      {"no underscore at all", R"(clock = "x")", std::nullopt},
      {"underscore in the extension only", R"(_png = "x")", std::nullopt},
      {"no closing quote", R"(a_png = "xyz)", std::nullopt},
      {"two blanks around the equals sign", R"(a_png  = "x")", std::nullopt},
      {"no blanks", R"(a_png="x")", std::nullopt},
      {"single quotes", R"(a_png = 'x')", std::nullopt},
      {"the line in the middle of text", R"(x a_png = "x")", std::nullopt},
  };
  for (const read_case& c : cases) EXPECT_EQ(parse_asset_line(c.line), c.expected) << c.what;
}

TEST(AssetLine, FormsTheFieldsWithNothingBetweenThem) {
  // Forming does not check what reading accepts: "a.b" and an empty extension are written as
  // given, though parse_asset_line refuses both lines.
  EXPECT_EQ(format_asset_line({"IMG_0228", "JPG", "/9j/4A=="}), R"(IMG_0228_JPG = "/9j/4A==")");
  EXPECT_EQ(format_asset_line({"a.b", "png", "QQ=="}), R"(a.b_png = "QQ==")");
  EXPECT_EQ(format_asset_line({"README", "", "eA=="}), R"(README_ = "eA==")");
}

TEST(AssetLine, ReadingAFormedLineGivesItsFieldsBack) {
  const asset_line lines[] = {
      {"Corvane", "ico", "AAABAAEA"},
      {"IMG_0228", "JPG", "/9j/4AAQ+/=="},
      {"x", "y", ""},
  };
  // Only names the reader accepts are used, since a formed "a.b" line would not read back; an
  // empty image must survive too.
  for (const asset_line& line : lines) EXPECT_EQ(parse_asset_line(format_asset_line(line)), line);
}

struct split_case {
  std::string name, stem, extension;
};

TEST(AssetLine, SplitsAFileNameAtItsExtension) {
  // The split is at the last dot, but leading dots belong to the stem: ".profile" and "..." have
  // no extension, ".a.b" gives ".a" and "b", and a trailing dot is dropped, "a." giving "a" and
  // "".
  const split_case cases[] = {
      {"clock.png", "clock", "png"},
      {"IMG_0228.JPG", "IMG_0228", "JPG"},
      {"a.b.png", "a.b", "png"},
      {"README", "README", ""},
      {".profile", ".profile", ""},
      {"...", "...", ""},
      {".a.b", ".a", "b"},
      {"..a.b", "..a", "b"},
      {"a.", "a", ""},
      {"a..b", "a.", "b"},
      {"a.b.", "a.b", ""},
      {"x\\y.png", "x\\y", "png"},  // a backslash is a plain character here
  };
  for (const split_case& c : cases) {
    auto parts = split_file_name(c.name);
    EXPECT_EQ(parts.stem, c.stem) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
  }
}

TEST(AssetLine, LineForAFileEncodesItsBytes) {
  // The bytes are base64-encoded, "foo" becoming "Zm9v"; empty bytes give an empty image.
  EXPECT_EQ(asset_line_for("a.b.png", "foo"), (asset_line{"a.b", "png", "Zm9v"}));
  EXPECT_EQ(asset_line_for("README", ""), (asset_line{"README", "", ""}));
}

TEST(AssetLine, SplitsTextAtEveryKindOfLineEnd) {
  using views = std::vector<std::string_view>;
  EXPECT_EQ(split_lines(""), views{});
  // A final line end adds no empty line after it, while an empty line between two ends is kept, so
  // "\n" alone gives one empty line.
  EXPECT_EQ(split_lines("a\nb\n"), (views{"a", "b"}));
  EXPECT_EQ(split_lines("a\nb"), (views{"a", "b"}));
  // \r\n counts as one line end, and a lone \r ends a line too.
  EXPECT_EQ(split_lines("a\r\nb\rc\n"), (views{"a", "b", "c"}));
  EXPECT_EQ(split_lines("a\n\nb\n"), (views{"a", "", "b"}));
  EXPECT_EQ(split_lines("\n"), (views{""}));
  EXPECT_EQ(split_lines("a\r"), (views{"a"}));
}

TEST(AssetLine, WritesLineEndsAsCrLf) {
  EXPECT_EQ(with_crlf(""), "");
  // Each \n becomes \r\n; text without any \n comes back unchanged.
  EXPECT_EQ(with_crlf("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(with_crlf("\n\n"), "\r\n\r\n");
  EXPECT_EQ(with_crlf("no end"), "no end");
}

}  // namespace
