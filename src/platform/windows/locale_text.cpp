#include "platform/locale_text.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/windows/wide_text.h"

namespace platform {

namespace {

std::string code_page_name(UINT code_page) { return "cp" + std::to_string(code_page); }

// Converts UTF-16 text to `code_page`; false when some character has no
// form there (the system would put its default character in its place).
bool to_code_page(UINT code_page, std::wstring_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  // UTF-8 as the ANSI code page ("Beta: use Unicode UTF-8") has a form for
  // everything and takes no default-character argument.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  int length = WideCharToMultiByte(code_page, flags, text.data(), size, nullptr, 0, nullptr,
                                   utf8 ? nullptr : &defaulted);
  if (length <= 0 || defaulted) return false;
  out.resize(static_cast<std::size_t>(length));
  WideCharToMultiByte(code_page, flags, text.data(), size, out.data(), length, nullptr,
                      utf8 ? nullptr : &defaulted);
  return !defaulted;
}

}  // namespace

void adopt_user_locale() {
  // The ANSI code page is the system's; nothing to adopt. The C runtime's
  // own locale stays "C": the program never converts through it.
}

bool locale_charset_is_ascii() { return false; }

std::string to_locale_charset(const std::string& utf8) {
  const UINT code_page = GetACP();
  std::wstring wide;
  try {
    wide = windows::to_wide(utf8);
  } catch (const os_error&) {
    throw std::runtime_error("the text is not valid UTF-8");
  }
  std::string out;
  if (to_code_page(code_page, wide, out)) return out;

  // Name the first character the code page cannot hold, counted in
  // characters (a pair of surrogates is one).
  std::string scratch;
  std::size_t position = 0;
  for (std::size_t i = 0; i < wide.size(); ++position) {
    std::size_t length = IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1]) ? 2 : 1;
    std::wstring_view one(wide.data() + i, length);
    if (!to_code_page(code_page, one, scratch)) {
      unsigned value = length == 2 ? 0x10000u + ((wide[i] - 0xD800u) << 10) + (wide[i + 1] - 0xDC00u) : wide[i];
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", value);
      throw std::runtime_error("the character '" + windows::to_utf8(one) + "' (" + code + ") at position " +
                               std::to_string(position) + " cannot be represented in the character set " +
                               code_page_name(code_page));
    }
    i += length;
  }
  throw std::runtime_error("the text cannot be represented in the character set " + code_page_name(code_page));
}

}  // namespace platform
