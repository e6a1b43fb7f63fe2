#include "platform/locale_text.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/wide_text.h"

namespace platform {

namespace {

// `wide` in the code page, or none when the code page lacks one of its
// characters. No look-alike stands in for a missing character, and a
// character beyond the first 65,536 is in no ANSI code page but UTF-8.
std::optional<std::string> in_code_page(UINT code_page, const std::wstring& wide) {
  const int size = static_cast<int>(wide.size());
  if (code_page == CP_UTF8) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
  }
  for (wchar_t c : wide)
    if (IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c)) return std::nullopt;
  BOOL missing = FALSE;
  const int length = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr,
                                         &missing);
  if (length <= 0 || missing) return std::nullopt;
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), length, nullptr, &missing);
  if (missing) return std::nullopt;
  // Read back, it must be the same text: a code page may map a character
  // without saying it took another for it.
  std::wstring back(wide.size() + 1, L'\0');
  const int back_length =
      MultiByteToWideChar(code_page, 0, out.data(), length, back.data(), static_cast<int>(back.size()));
  back.resize(back_length > 0 ? static_cast<std::size_t>(back_length) : 0);
  if (back != wide) return std::nullopt;
  return out;
}

}  // namespace

void adopt_user_locale() {
  // The ANSI code page is the system's; nothing to adopt. The C runtime's
  // own locale stays "C": the program never converts through it.
}

bool locale_charset_is_ascii() { return false; }

// Every text goes through the code page's test.
std::string text_file_bytes_reusing(std::string&& utf8) { return text_file_bytes(std::string_view(utf8)); }

std::string text_file_bytes(std::string_view utf8) {
  const std::string text = escape_invalid_utf8(utf8);
  if (text.empty()) return text;
  if (std::optional<std::string> converted = in_code_page(GetACP(), windows::to_wide(text))) return *converted;
  // The byte-order mark tells Notepad and the other readers that this is UTF-8.
  return "\xEF\xBB\xBF" + text;
}

}  // namespace platform
