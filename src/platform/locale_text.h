#pragma once
// Text files that the program writes "in the system's code page": on Linux the
// locale's character set, on Windows the ANSI code page (CP_ACP).
#include <string>
#include <string_view>

namespace platform {

// Makes the user's character set (LANG, LC_ALL, LC_CTYPE) the process's one:
// setlocale(LC_CTYPE, ""). The start-up calls it before anything is written;
// until then a process runs in the "C" locale, whose character set is ASCII.
void adopt_user_locale();

// Converts UTF-8 text to the character set of the current LC_CTYPE locale
// (nl_langinfo(CODESET)); it never changes the locale itself, and it never
// fails, so one odd name cannot cost a file all its other lines:
// - a byte that is not part of valid UTF-8 (a file name in another encoding)
//   becomes the four characters \xNN, NN its value in lower-case hex;
// - a character the character set cannot hold becomes "?";
// - where the character set is plain ASCII (the "C" and "POSIX" locales) the
//   text is written in UTF-8, as file names are shown in the toolkit, since
//   the program's own texts are Chinese.
std::string to_locale_text(std::string_view utf8);
// The same, keeping `utf8`'s own buffer where the text stays as it is.
std::string to_locale_text_reusing(std::string&& utf8);

// The same steps apart from the conversion: the text with every byte that is
// not valid UTF-8 written as \xNN (valid UTF-8 is kept as it is).
std::string escape_invalid_utf8(std::string_view text);

// Whether `text` is valid UTF-8 throughout.
bool is_valid_utf8(std::string_view text);

// Whether the process's character set is plain ASCII (the "C" locale), under
// which the toolkit would take non-ASCII file names for Latin-1. Never on Windows.
bool locale_charset_is_ascii();

}  // namespace platform
