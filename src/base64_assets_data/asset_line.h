#pragma once
// One picture file as one line of text:
//   <file_name>_<file_extension> = "<encoded_image>"
// and the rules that go with it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base64_assets_data {

struct asset_line {
  std::string file_name;       // the file's name without its extension
  std::string file_extension;  // the extension without its dot
  std::string encoded_image;   // the file's bytes in standard base64

  bool operator==(const asset_line&) const = default;
};

// The pattern a line is read with, matched at the start of the line and not
// anchored at its end.
inline constexpr std::string_view asset_line_pattern =
    R"re((?P<file_name>[a-zA-Z0-9_]+)_(?P<file_extension>[a-zA-Z0-9]+) = "(?P<encoded_image>.*?)")re";

// Reads a line; nothing when the line does not start with an asset line.
// The name ends at the last "_" before " = " (the extension holds no "_"),
// the image at the first double quote after the opening one; whatever
// follows the closing quote is ignored.
std::optional<asset_line> parse_asset_line(std::string_view line);

// The line for `line`'s three fields, without a line end.
std::string format_asset_line(const asset_line& line);
// The same line appended to `out`, so a whole file's text is built without a
// copy per line.
void append_asset_line(std::string& out, const asset_line& line);

struct name_parts {
  std::string stem;       // may keep inner dots: "a.b" of "a.b.png"
  std::string extension;  // without dots; empty when there is none
};

// Splits a file name at its extension: the text from the last dot, provided
// something other than dots stands before that dot ("archive", ".profile"
// and "..." have none).
name_parts split_file_name(std::string_view name);

// The line that stores a file named `name` holding `bytes`.
asset_line asset_line_for(std::string_view name, std::string_view bytes);

// Splits text at its line ends (LF, CR LF or a lone CR); a final line end
// gives no empty last line.
std::vector<std::string_view> split_lines(std::string_view text);

// The text with every LF written as CR LF, as a text-mode write on the
// reference platform does.
std::string with_crlf(std::string_view text);

}  // namespace base64_assets_data
