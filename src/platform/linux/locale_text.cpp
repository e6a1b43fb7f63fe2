#include "platform/locale_text.h"

#include "platform/utf8_sequence.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

namespace {

class converter {
 public:
  explicit converter(const char* to_charset) : cd_(iconv_open(to_charset, "UTF-8")) {}
  ~converter() {
    if (ok()) iconv_close(cd_);
  }
  converter(const converter&) = delete;
  converter& operator=(const converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// The names glibc gives the ASCII character set of the "C" locale.
bool is_plain_ascii(std::string_view charset) {
  return charset == "ANSI_X3.4-1968" || charset == "ASCII" || charset == "US-ASCII" || charset == "646";
}

// Runs iconv over text[offset, offset + length) and appends to `out`.
// Returns false when iconv refuses a character, with `offset` on it; adds
// iconv's count of characters it substituted without refusing to `lost`.
bool convert_part(iconv_t cd, std::string_view text, size_t& offset, size_t length, std::string& out, size_t& lost) {
  char* in = const_cast<char*>(text.data()) + offset;
  size_t in_left = length;
  char buffer[4096];
  for (;;) {
    char* out_pos = buffer;
    size_t out_left = sizeof buffer;
    size_t rc = iconv(cd, &in, &in_left, &out_pos, &out_left);
    out.append(buffer, static_cast<size_t>(out_pos - buffer));
    if (rc != static_cast<size_t>(-1)) {
      lost += rc;
      offset += length;
      return true;
    }
    if (errno == E2BIG) continue;
    offset = static_cast<size_t>(in - text.data());
    return false;
  }
}

// Ends a stateful character set's shift state.
void flush_state(iconv_t cd, std::string& out) {
  char buffer[64];
  char* out_pos = buffer;
  size_t out_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out_pos, &out_left);
  out.append(buffer, static_cast<size_t>(out_pos - buffer));
}

// Converts valid UTF-8; a refused character becomes "?", itself converted so
// that a stateful character set stays in step.
std::string convert_or_mark(iconv_t cd, std::string_view text, bool each_character) {
  std::string out;
  size_t offset = 0;
  size_t ignored = 0;
  while (offset < text.size()) {
    size_t start = offset;
    size_t length = each_character ? utf8_length_at(text, offset) : text.size() - offset;
    size_t lost = 0;
    std::string piece;
    bool whole = convert_part(cd, text, offset, length, piece, lost);
    if (whole && lost == 0) {
      out += piece;
      continue;
    }
    if (!each_character && whole) {
      // Something was substituted without a refusal: start again one
      // character at a time to find what.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      return convert_or_mark(cd, text, true);
    }
    if (!whole) out += piece;  // what came before the refused character
    size_t question_offset = 0;
    convert_part(cd, "?", question_offset, 1, out, ignored);
    offset = (whole ? start : offset) + utf8_length_at(text, whole ? start : offset);
  }
  flush_state(cd, out);
  return out;
}

}  // namespace

void adopt_user_locale() { setlocale(LC_CTYPE, ""); }

bool locale_charset_is_ascii() { return is_plain_ascii(nl_langinfo(CODESET)); }

namespace {
// UTF-8 is written as it is.
bool writes_utf8(std::string_view charset) { return charset == "UTF-8" || is_plain_ascii(charset); }
}  // namespace

std::string to_locale_text_reusing(std::string&& utf8) {
  if (writes_utf8(nl_langinfo(CODESET)) && is_valid_utf8(utf8)) return std::move(utf8);
  return to_locale_text(std::string_view(utf8));
}

std::string to_locale_text(std::string_view utf8) {
  const std::string text = escape_invalid_utf8(utf8);
  const std::string charset = nl_langinfo(CODESET);
  if (writes_utf8(charset)) return text;
  converter cd(charset.c_str());
  // A character set iconv does not know: UTF-8 keeps every line.
  if (!cd.ok()) return text;
  return convert_or_mark(cd.get(), text, false);
}

}  // namespace platform
