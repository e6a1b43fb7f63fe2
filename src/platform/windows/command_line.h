#pragma once
// Windows hands a program one command line, which the program splits into
// its arguments by the C runtime's rules; an argument is quoted so that it
// comes back exactly.
#include <string>

namespace platform::windows {

// Leaves a plain argument as it is; one that is empty or holds a blank, a tab
// or a double quote goes in double quotes, with each quote escaped and the
// backslashes before a quote (or the closing one) doubled.
std::wstring quote_argument(const std::wstring& argument);

}  // namespace platform::windows
