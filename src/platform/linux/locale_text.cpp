#include "platform/locale_text.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <optional>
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

// UTF-8 is written as it is.
bool writes_utf8(std::string_view charset) { return charset == "UTF-8" || is_plain_ascii(charset); }

// The whole of valid UTF-8 `text` in the converter's character set, or none
// when the set lacks one of its characters (a refusal, or a substitution that
// iconv counts as irreversible).
std::optional<std::string> convert_whole(iconv_t cd, std::string_view text) {
  std::string out;
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char buffer[4096];
  bool ending_shift_state = false;
  for (;;) {
    char* out_pos = buffer;
    size_t out_left = sizeof buffer;
    // After the text, one call without input ends a stateful character
    // set's shift state.
    size_t rc = ending_shift_state ? iconv(cd, nullptr, nullptr, &out_pos, &out_left)
                                  : iconv(cd, &in, &in_left, &out_pos, &out_left);
    out.append(buffer, static_cast<size_t>(out_pos - buffer));
    if (rc == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      return std::nullopt;
    }
    if (rc != 0) return std::nullopt;
    if (ending_shift_state) return out;
    ending_shift_state = true;
  }
}

}  // namespace

void adopt_user_locale() { setlocale(LC_CTYPE, ""); }

bool locale_charset_is_ascii() { return is_plain_ascii(nl_langinfo(CODESET)); }

std::string text_file_bytes_reusing(std::string&& utf8) {
  if (writes_utf8(nl_langinfo(CODESET)) && is_valid_utf8(utf8)) return std::move(utf8);
  return text_file_bytes(std::string_view(utf8));
}

std::string text_file_bytes(std::string_view utf8) {
  std::string text = escape_invalid_utf8(utf8);
  const std::string charset = nl_langinfo(CODESET);
  if (writes_utf8(charset)) return text;
  converter cd(charset.c_str());
  // A character set iconv does not know: UTF-8 keeps every line.
  if (!cd.ok()) return text;
  std::optional<std::string> converted = convert_whole(cd.get(), text);
  return converted ? std::move(*converted) : text;
}

}  // namespace platform
