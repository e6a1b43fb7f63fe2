/*
 * Reads asset lines with one RE2 pattern built once on first use, and writes them back in the same
 * shape. parse_asset_line looks up the three named groups once and copies each captured span into
 * a new asset_line. format_asset_line reserves the exact size and then calls append_asset_line, so
 * both give the same text.
 */
#include "base64_assets_data/asset_line.h"

#include <re2/re2.h>

#include "base64_assets_data/base64.h"

namespace base64_assets_data {

namespace {

// Latin-1 makes "." take any single byte, so a line that is not UTF-8 is
// read byte by byte like any other.
RE2::Options byte_options() {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  return options;
}

// The function-local static compiles the pattern once, on the first call from any of the functions
// below.
const RE2& pattern() {
  static const RE2 re(asset_line_pattern, byte_options());
  return re;
}

// at throws std::out_of_range for a name that is not a group of the pattern, so a renamed group
// fails on the first parse.
int group_index(const char* name) {
  return pattern().NamedCapturingGroups().at(name);
}

}  // namespace

std::optional<asset_line> parse_asset_line(std::string_view line) {
  static const int name_group = group_index("file_name");
  static const int extension_group = group_index("file_extension");
  static const int image_group = group_index("encoded_image");
  // Match puts the whole match in found[0] and each group in the slot of its number, so every
  // index looked up above must stay below this count.
  constexpr int groups = 4;  // the whole match and the three named groups
  re2::StringPiece found[groups];
  // Only the start is anchored, so text after the closing quote does not stop a match.
  if (!pattern().Match(line, 0, line.size(), RE2::ANCHOR_START, found, groups)) return std::nullopt;
  auto text = [&](int i) { return std::string(found[i].data(), found[i].size()); };
  return asset_line{text(name_group), text(extension_group), text(image_group)};
}

void append_asset_line(std::string& out, const asset_line& line) {
  out += line.file_name;
  out += '_';
  out += line.file_extension;
  out += " = \"";
  out += line.encoded_image;
  out += '"';
}

std::string format_asset_line(const asset_line& line) {
  std::string out;
  // 6 is the length of the fixed text: 1 for "_", 4 for " = \"" and 1 for the closing quote.
  out.reserve(line.file_name.size() + line.file_extension.size() + line.encoded_image.size() + 6);
  append_asset_line(out, line);
  return out;
}

name_parts split_file_name(std::string_view name) {
  std::size_t dot = name.rfind('.');
  // Example: "a.b.png" gives dot 3 and first_other 0, so the stem is "a.b" and the extension
  // "png". ".profile" gives dot 0 and first_other 1, which is past the dot, so the whole name is
  // the stem.
  std::size_t first_other = name.find_first_not_of('.');
  if (dot == std::string_view::npos || first_other == std::string_view::npos || first_other > dot)
    return {std::string(name), ""};
  // Only the one dot at `dot` lies in the extension, and it is dropped.
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

asset_line asset_line_for(std::string_view name, std::string_view bytes) {
  name_parts parts = split_file_name(name);
  return {std::move(parts.stem), std::move(parts.extension), base64_encode(bytes)};
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // Example: "a\r\nb" ends the first line at 1 and skips both bytes to start at 3, while a lone
    // "\r" or "\n" skips one byte. Empty lines between two line ends are kept.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::string with_crlf(std::string_view text) {
  std::size_t line_ends = 0;
  // Counting the LFs first lets the reserve cover the one extra byte each line end needs.
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++line_ends;
  std::string out;
  out.reserve(text.size() + line_ends);
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', from)) {
    out.append(text.substr(from, at - from));
    out += "\r\n";
    from = at + 1;
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace base64_assets_data
