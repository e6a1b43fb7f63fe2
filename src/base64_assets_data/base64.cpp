/*
 * Encodes and decodes standard base64 using a 256-entry table built at compile time. The encoder
 * writes whole 3-byte groups into a string already filled with "=". The decoder is a four-state
 * loop that emits one byte for each data character after the first of a group.
 */
#include "base64_assets_data/base64.h"

#include <array>
#include <cstdint>

namespace base64_assets_data {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t not_in_alphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> make_values() {
  std::array<std::uint8_t, 256> values{};
  // Every byte outside the alphabet maps to the marker, so the decoder needs only one lookup to
  // skip it.
  for (auto& v : values) v = not_in_alphabet;
  for (std::size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
  return values;
}

constexpr auto values = make_values();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  // Example: 5 bytes give (5 + 2) / 3 * 4 = 8 characters, and the last group, with rest 2, writes
  // three letters and keeps one "=".
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* o = out.data();
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    o[0] = alphabet[group >> 18 & 63];
    o[1] = alphabet[group >> 12 & 63];
    o[2] = alphabet[group >> 6 & 63];
    o[3] = alphabet[group & 63];
  }
  // The rest is padded with the "=" the string was made of.
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    o[0] = alphabet[group >> 18 & 63];
    o[1] = alphabet[group >> 12 & 63];
    if (rest == 2) o[2] = alphabet[group >> 6 & 63];
  }
  return out;
}

std::string base64_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  int position = 0;       // data characters of the current group seen so far
  int pads = 0;           // "=" seen since the last data character
  std::uint32_t carry = 0;
  for (char c : text) {
    if (c == '=') {
      // A group of two or three data characters is closed by enough padding;
      // a stray "=" elsewhere is passed over.
      if (position >= 2 && position + ++pads >= 4) return out;
      continue;
    }
    std::uint8_t v = values[static_cast<unsigned char>(c)];
    if (v == not_in_alphabet) continue;
    pads = 0;
    switch (position) {
      case 0:
        carry = v;
        position = 1;
        break;
      case 1:
        // Each case completes one byte from the carried low bits and the new 6-bit value, as 6+2,
        // 4+4 and 2+6 bits, and carry keeps the bits left over.
        out += static_cast<char>(carry << 2 | v >> 4);
        carry = v & 0x0F;
        position = 2;
        break;
      case 2:
        out += static_cast<char>(carry << 4 | v >> 2);
        carry = v & 0x03;
        position = 3;
        break;
      default:
        out += static_cast<char>(carry << 6 | v);
        position = 0;
        break;
    }
  }
  // With position 1, out holds whole 3-byte groups, so this counts the data characters: 5 of them
  // give 3 / 3 * 4 + 1 = 5.
  if (position == 1)
    throw base64_error("Invalid base64-encoded string: number of data characters (" +
                       std::to_string(out.size() / 3 * 4 + 1) + ") cannot be 1 more than a multiple of 4");
  // Two or three data characters left without enough "=" end here; "QQ" with no padding throws.
  if (position != 0) throw base64_error("Incorrect padding");
  return out;
}

}  // namespace base64_assets_data
