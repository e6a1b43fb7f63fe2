#include "platform/locale_text.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/windows/wide_text.h"

namespace platform {

void adopt_user_locale() {
  // The ANSI code page is the system's; nothing to adopt. The C runtime's
  // own locale stays "C": the program never converts through it.
}

bool locale_charset_is_ascii() { return false; }

// Every text goes through the code page's conversion.
std::string to_locale_text_reusing(std::string&& utf8) { return to_locale_text(std::string_view(utf8)); }

std::string to_locale_text(std::string_view utf8) {
  const std::string text = escape_invalid_utf8(utf8);
  if (text.empty()) return text;
  std::wstring wide = windows::to_wide(text);
  const UINT code_page = GetACP();
  // UTF-8 as the ANSI code page ("Beta: use Unicode UTF-8") has a form for
  // everything and takes no default-character argument. Elsewhere a
  // character the code page lacks becomes "?", never a look-alike.
  const bool utf8_page = code_page == CP_UTF8;
  const DWORD flags = utf8_page ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* question = utf8_page ? nullptr : "?";
  if (!utf8_page) {
    // No ANSI code page holds a character beyond the first 65,536; its two
    // halves would each become a "?", and one character is one mark.
    std::wstring single;
    single.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
      if (IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1])) {
        single += L'?';
        ++i;
      } else {
        single += wide[i];
      }
    }
    wide.swap(single);
  }
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, question, nullptr);
  if (length <= 0) return text;
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), size, out.data(), length, question, nullptr);
  return out;
}

}  // namespace platform
