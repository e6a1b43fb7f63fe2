// The escaping of bytes that are not UTF-8, the same on every platform: one
// odd file name is shown as \xNN rather than costing a text file its lines.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/locale_text.h"
#include "platform/utf8_sequence.h"

namespace platform {

size_t utf8_length_at(std::string_view text, size_t offset) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(offset);
  size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || offset + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(offset + i) & 0xC0) != 0x80) return 0;
  unsigned second = byte(offset + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

bool is_valid_utf8(std::string_view text) {
  for (size_t offset = 0; offset < text.size();) {
    if (static_cast<unsigned char>(text[offset]) < 0x80) {
      ++offset;
      continue;
    }
    const size_t length = utf8_length_at(text, offset);
    if (length == 0) return false;
    offset += length;
  }
  return true;
}

std::string escape_invalid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t kept = 0;  // start of the well-formed run not yet copied
  for (size_t offset = 0; offset < text.size();) {
    if (static_cast<unsigned char>(text[offset]) < 0x80) {
      ++offset;
      continue;
    }
    if (size_t length = utf8_length_at(text, offset); length != 0) {
      offset += length;
      continue;
    }
    out.append(text.substr(kept, offset - kept));
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[offset]));
    out += escaped;
    kept = ++offset;
  }
  out.append(text.substr(kept));
  return out;
}

}  // namespace platform
