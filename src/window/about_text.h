#pragma once
// The About window's text: 19 lines, the version filled in.
#include <string>
#include <string_view>

namespace ui {

std::string about_text(std::string_view version);

}  // namespace ui
