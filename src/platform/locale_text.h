#pragma once
// Text files that the program writes "in the system's code page"
// (logs/error.txt, build/data.txt): on Linux the locale's character set, on
// Windows the ANSI code page (CP_ACP), as long as that holds the whole text.
#include <string>
#include <string_view>

namespace platform {

// Makes the user's character set (LANG, LC_ALL, LC_CTYPE) the process's one:
// setlocale(LC_CTYPE, ""). The start-up calls it before anything is written;
// until then a process runs in the "C" locale, whose character set is ASCII.
void adopt_user_locale();

// The bytes of a text file whose text is `utf8`. It never fails, so that one
// odd name cannot cost a file its other lines:
// - a byte that is not part of valid UTF-8 (a file name in another encoding)
//   becomes the four characters \xNN, NN its value in lower-case hex;
// - when the character set (Linux: nl_langinfo(CODESET) of the current
//   LC_CTYPE locale; Windows: the ANSI code page) holds every character, the
//   text is converted to it;
// - otherwise the whole file is UTF-8, so that no name turns into "?"; on
//   Windows after a byte-order mark, by which Notepad knows it;
// - where the character set is plain ASCII (the "C" and "POSIX" locales) the
//   text is written in UTF-8, as file names are shown in the toolkit, since
//   the program's own texts are Chinese.
// It never changes the locale itself.
std::string text_file_bytes(std::string_view utf8);
// The same, keeping `utf8`'s own buffer where the text stays as it is.
std::string text_file_bytes_reusing(std::string&& utf8);

// The escaping step alone: the text with every byte that is not valid UTF-8
// written as \xNN (valid UTF-8 is kept as it is).
std::string escape_invalid_utf8(std::string_view text);

// Whether `text` is valid UTF-8 throughout.
bool is_valid_utf8(std::string_view text);

// Whether the process's character set is plain ASCII (the "C" locale), under
// which the toolkit would take non-ASCII file names for Latin-1. Never on Windows.
bool locale_charset_is_ascii();

}  // namespace platform
