#pragma once
// The settings window's fixed colour table: 16 names for the colour box (the
// last one empty) and the 15 HTML codes of the named ones, in the same order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

const std::vector<std::string>& color_list();       // 16 names, the 16th empty
const std::vector<std::string>& html_color_list();  // 15 codes

// The code of a colour name, compared exactly; none for any other text
// (the empty 16th entry included).
std::optional<std::string> color_code_for(std::string_view name);

}  // namespace ui
