#pragma once
// Text files that the program writes "in the system's code page": on Linux the
// locale's character set, on Windows the ANSI code page (CP_ACP).
#include <string>

namespace platform {

// Makes the user's character set (LANG, LC_ALL, LC_CTYPE) the process's one:
// setlocale(LC_CTYPE, ""). The start-up calls it before anything is written;
// until then a process runs in the "C" locale, whose character set is ASCII.
void adopt_user_locale();

// Converts UTF-8 text to the character set of the current LC_CTYPE locale
// (nl_langinfo(CODESET)); it never changes the locale itself. Throws
// std::runtime_error naming the character when one cannot be represented (in
// the "C" locale every non-ASCII character), or when the text is not UTF-8.
std::string to_locale_charset(const std::string& utf8);

// Whether the process's character set is plain ASCII (the "C" locale), under
// which the toolkit would take non-ASCII file names for Latin-1. Never on Windows.
bool locale_charset_is_ascii();

}  // namespace platform
