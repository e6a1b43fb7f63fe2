#include "platform/locale_text.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/os_error.h"

namespace platform {

namespace {

class converter {
 public:
  explicit converter(const char* to_charset) : cd_(iconv_open(to_charset, "UTF-8")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw os_error_from_errno(errno);
  }
  ~converter() { iconv_close(cd_); }
  converter(const converter&) = delete;
  converter& operator=(const converter&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Length of the well-formed UTF-8 sequence at text[offset], or 0.
size_t utf8_length_at(const std::string& text, size_t offset) {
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

unsigned code_point_at(const std::string& text, size_t offset, size_t length) {
  unsigned char lead = static_cast<unsigned char>(text[offset]);
  unsigned value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (size_t i = 1; i < length; ++i) value = value << 6 | (static_cast<unsigned char>(text[offset + i]) & 0x3F);
  return value;
}

size_t character_index(const std::string& text, size_t offset) {
  size_t count = 0;
  for (size_t i = 0; i < offset; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  return count;
}

[[noreturn]] void fail_at(const std::string& text, size_t offset, const std::string& charset) {
  size_t length = utf8_length_at(text, offset);
  if (length == 0)
    throw std::runtime_error("the text is not valid UTF-8 at byte " + std::to_string(offset));
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", code_point_at(text, offset, length));
  throw std::runtime_error("the character '" + text.substr(offset, length) + "' (" + code + ") at position " +
                           std::to_string(character_index(text, offset)) +
                           " cannot be represented in the character set " + charset);
}

// Runs iconv over text[offset, offset + length), appends to `out` and adds
// iconv's count of irreversible conversions to `irreversible`. Returns false
// on a refusal, with the offset of the refused character left in `offset`.
bool convert_part(iconv_t cd, const std::string& text, size_t& offset, size_t length, std::string& out,
                  size_t& irreversible) {
  char* in = const_cast<char*>(text.data()) + offset;
  size_t in_left = length;
  char buffer[4096];
  for (;;) {
    char* out_pos = buffer;
    size_t out_left = sizeof buffer;
    size_t rc = iconv(cd, in_left > 0 ? &in : nullptr, &in_left, &out_pos, &out_left);
    out.append(buffer, static_cast<size_t>(out_pos - buffer));
    if (rc != static_cast<size_t>(-1)) {
      irreversible += rc;
      if (in_left == 0) {
        // Flush the shift state of a stateful character set.
        out_pos = buffer;
        out_left = sizeof buffer;
        iconv(cd, nullptr, nullptr, &out_pos, &out_left);
        out.append(buffer, static_cast<size_t>(out_pos - buffer));
        offset += length;
        return true;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    offset = static_cast<size_t>(in - text.data());
    return false;
  }
}

}  // namespace

void adopt_user_locale() { setlocale(LC_CTYPE, ""); }

bool locale_charset_is_ascii() { return std::string(nl_langinfo(CODESET)) == "ANSI_X3.4-1968"; }

std::string to_locale_charset(const std::string& utf8) {
  const std::string charset = nl_langinfo(CODESET);
  converter cd(charset.c_str());
  std::string out;
  size_t offset = 0;
  size_t irreversible = 0;
  if (!convert_part(cd.get(), utf8, offset, utf8.size(), out, irreversible)) fail_at(utf8, offset, charset);
  if (irreversible == 0) return out;

  // iconv substituted something without refusing it; find the first
  // character it could not keep, one character at a time.
  iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  std::string scratch;
  for (offset = 0; offset < utf8.size();) {
    size_t length = utf8_length_at(utf8, offset);
    size_t start = offset;
    size_t lost = 0;
    if (length == 0 || !convert_part(cd.get(), utf8, offset, length, scratch, lost) || lost > 0)
      fail_at(utf8, start, charset);
  }
  return out;
}

}  // namespace platform
