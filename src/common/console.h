#pragma once
// Console lines on standard output, whole lines even when threads write at once.
#include <string_view>

void console_line(std::string_view text);
