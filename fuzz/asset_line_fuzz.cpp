// The stored-image line reader and base64, on arbitrary bytes.
// Input: line [0xFF file name [0xFF file bytes]] (the bytes take the rest).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base64_assets_data/asset_line.h"
#include "base64_assets_data/base64.h"
#include "fuzz_support.h"
#include "text_oracle.h"

namespace {

namespace bad = base64_assets_data;

bool is_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool all_of_class(std::string_view s, bool underscore) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_word(c) || (!underscore && c == '_')) return false;
  }
  return true;
}

// The line's fields by hand: the name and extension are the leading run of
// letters, digits and "_", cut at its last "_"; " = \"" follows; the image
// runs to the next double quote on the same line.
std::optional<bad::asset_line> read_by_hand(std::string_view line) {
  std::size_t run = 0;
  while (run < line.size() && is_word(line[run])) ++run;
  const std::string_view word = line.substr(0, run);
  const std::size_t cut = word.rfind('_');
  if (cut == std::string_view::npos || cut == 0 || cut + 1 == word.size()) return std::nullopt;
  std::string_view rest = line.substr(run);
  if (!fuzz::begins_with(rest, " = \"")) return std::nullopt;
  rest.remove_prefix(4);
  const std::size_t end = rest.find_first_of("\"\n");
  if (end == std::string_view::npos || rest[end] != '"') return std::nullopt;
  return bad::asset_line{std::string(word.substr(0, cut)), std::string(word.substr(cut + 1)),
                         std::string(rest.substr(0, end))};
}

void check_line(std::string_view line) {
  const std::optional<bad::asset_line> read = bad::parse_asset_line(line);
  FUZZ_CHECK(read == read_by_hand(line));
  if (!read) return;
  const std::string written = bad::format_asset_line(*read);
  FUZZ_CHECK(fuzz::begins_with(line, written));
  FUZZ_CHECK(bad::parse_asset_line(written) == read);
}

std::optional<std::string> decode(std::string_view text) {
  try {
    return bad::base64_decode(text);
  } catch (const bad::base64_error&) {
    return std::nullopt;
  }
}

// Lenient decoding restated: keep only alphabet characters and "="; the
// input ends at the first "=" that completes a group holding two data
// characters (with two "=" since the last data character) or three (with
// one); the data characters before it are unpacked six bits each.
std::optional<std::string> decode_by_hand(std::string_view text) {
  static const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<int> data;
  std::size_t pads_since_data = 0;
  for (char c : text) {
    if (c == '=') {
      ++pads_since_data;
      const std::size_t in_group = data.size() % 4;
      if ((in_group == 2 && pads_since_data >= 2) || (in_group == 3 && pads_since_data >= 1)) break;
      continue;
    }
    const std::size_t v = alphabet.find(c);
    if (v == std::string_view::npos) continue;
    data.push_back(static_cast<int>(v));
    pads_since_data = 0;
  }
  const std::size_t in_group = data.size() % 4;
  if (in_group == 1) return std::nullopt;
  const bool completed = in_group == 0 ||
      (in_group == 2 && pads_since_data >= 2) || (in_group == 3 && pads_since_data >= 1);
  if (!completed) return std::nullopt;
  std::string out;
  unsigned bits = 0, held = 0;
  for (int v : data) {
    bits = (bits << 6 | static_cast<unsigned>(v)) & 0xFFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>(bits >> held & 0xFF);
    }
  }
  return out;
}

void check_base64(std::string_view bytes, std::string_view text) {
  const std::string encoded = bad::base64_encode(bytes);
  FUZZ_CHECK(encoded.size() == (bytes.size() + 2) / 3 * 4);
  FUZZ_CHECK(encoded.find_first_not_of(
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
             std::string::npos);
  FUZZ_CHECK(decode(encoded) == std::string(bytes));

  const std::optional<std::string> decoded = decode(text);
  FUZZ_CHECK(decoded == decode_by_hand(text));
  if (decoded) FUZZ_CHECK(decode(bad::base64_encode(*decoded)) == decoded);
}

void check_file(std::string_view name, std::string_view bytes) {
  const bad::name_parts parts = bad::split_file_name(name);
  FUZZ_CHECK(parts.extension.find('.') == std::string::npos);
  if (parts.extension.empty()) {
    FUZZ_CHECK(parts.stem == name || (fuzz::begins_with(name, parts.stem) &&
                                      name.size() == parts.stem.size() + 1 && name.back() == '.'));
  } else {
    FUZZ_CHECK(parts.stem + "." + parts.extension == name);
    FUZZ_CHECK(parts.stem.find_first_not_of('.') != std::string::npos);
  }

  const bad::asset_line made = bad::asset_line_for(name, bytes);
  FUZZ_CHECK(made.file_name == parts.stem && made.file_extension == parts.extension);
  FUZZ_CHECK(decode(made.encoded_image) == std::string(bytes));
  // A file whose name fits the line form comes back whole from its line.
  if (all_of_class(made.file_name, true) && all_of_class(made.file_extension, false)) {
    FUZZ_CHECK(bad::parse_asset_line(bad::format_asset_line(made)) == made);
  }
}

void check_text_lines(std::string_view text) {
  const std::vector<std::string_view> lines = bad::split_lines(text);
  std::string joined;
  for (std::string_view line : lines) {
    FUZZ_CHECK(!fuzz::contains_any(line, "\r\n"));
    joined += line;
    joined += '\n';
  }
  // Every line end as LF, and a text without a final one gets one here.
  std::string expected = fuzz::to_lf(text);
  if (!expected.empty() && expected.back() != '\n') expected += '\n';
  FUZZ_CHECK(joined == expected);

  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += "\r\n";
    else crlf += c;
  }
  FUZZ_CHECK(bad::with_crlf(text) == crlf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> fields = fuzz::split_fields(input, 3);
  const std::string_view line = fields[0];
  const std::string_view name = fields.size() > 1 ? fields[1] : "icon.png";
  const std::string_view bytes = fields.size() > 2 ? fields[2] : input;

  check_line(input);
  if (fields.size() > 1) check_line(line);
  check_base64(bytes, line);
  check_file(name, bytes);
  check_text_lines(input);
  return 0;
}
