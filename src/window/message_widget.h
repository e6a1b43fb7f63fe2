#pragma once
// The short message widget the book windows and the schedule editor show
// their headings and the chosen book in.
#include <string>

namespace ui {

// A new message widget under `parent`, 100 pixels wide, Arial 10; not placed.
std::string make_message(const std::string& parent, const std::string& text);

// The same for a one-line heading: at least 100 pixels wide, and as wide as
// its text, so the Linux fonts' wider glyphs do not push a last character
// onto a line of its own.
std::string make_heading(const std::string& parent, const std::string& text);

}  // namespace ui
