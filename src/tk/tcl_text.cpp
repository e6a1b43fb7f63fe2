/*
 * Both directions first scan for the only bytes they change and return a plain copy when none
 * occur; otherwise they rebuild the text byte by byte.
 */
#include "tk/tcl_text.h"

#include <cstdint>

namespace tk {
namespace {

// The surrogate half encoded at bytes[i..i+2] (ED A0..BF 80..BF), or 0.
std::uint32_t surrogate_at(std::string_view bytes, std::size_t i) {
  // Three bytes are needed from i; fewer left means no surrogate.
  if (i + 2 >= bytes.size()) return 0;
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
  const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
  if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return 0;
  // Rebuilds the 16-bit unit from its three bytes; ED A0 80 gives 0xD000 | (0x20 << 6) | 0 =
  // 0xD800.
  return 0xD000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
}

bool needs_work(std::string_view tcl) {
  for (char c : tcl) {
    const auto b = static_cast<unsigned char>(c);
    // C0 and ED start the only forms that change; ED also starts ordinary characters, which only
    // sends them down the slower path.
    if (b == 0xC0 || b == 0xED) return true;
  }
  return false;
}

}  // namespace

std::string from_tcl_text(std::string_view tcl) {
  if (!needs_work(tcl)) return std::string(tcl);
  std::string out;
  out.reserve(tcl.size());
  for (std::size_t i = 0; i < tcl.size();) {
    const auto b = static_cast<unsigned char>(tcl[i]);
    // A C0 not followed by 80 is copied unchanged below.
    if (b == 0xC0 && i + 1 < tcl.size() && static_cast<unsigned char>(tcl[i + 1]) == 0x80) {
      out += '\0';
      i += 2;
      continue;
    }
    const std::uint32_t high = surrogate_at(tcl, i);
    if (high >= 0xD800 && high <= 0xDBFF) {
      const std::uint32_t low = surrogate_at(tcl, i + 3);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // With high D83D and low DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four
        // bytes.
        const std::uint32_t cp = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        i += 6;
        continue;
      }
    }
    out += tcl[i];
    ++i;
  }
  return out;
}

std::string to_tcl_text(std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\0')
      out += "\xC0\x80";
    else
      out += c;
  }
  return out;
}

}  // namespace tk
