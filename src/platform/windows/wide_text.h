#pragma once
// Text crosses the Windows API as UTF-16 and is UTF-8 everywhere else; these
// are the two crossings, and the error of a refused call.
#include <string>
#include <string_view>

#include "platform/os_error.h"

namespace platform::windows {

// Throws os_error (ERROR_NO_UNICODE_TRANSLATION) for text that is not UTF-8.
std::wstring to_wide(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view utf16);

// A path for the API: UTF-16, and a NUL inside is refused (ERROR_INVALID_NAME)
// because the API would read it as the end of the path.
std::wstring wide_path(const std::string& utf8);

// "[WinError N] message", the message in the system's language as Windows words it.
os_error os_error_from_system(unsigned long code);

// The same for GetLastError(), with ": 'path'" added when a path is given.
[[noreturn]] void throw_last_error(const std::string& path = {});

}  // namespace platform::windows
