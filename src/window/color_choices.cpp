/*
 * Holds the colour names and their HTML codes as function-local statics, built once on first use
 * and returned by reference. color_code_for pairs a name with the code at the same index.
 */
#include "window/color_choices.h"

#include <cstddef>

namespace ui {

const std::vector<std::string>& color_list() {
  static const std::vector<std::string> names{
      "紅色", "橙色",   "黃色", "綠色",   "藍色",   "紫色",   "深藍色", "深綠色",
      "暗紅色", "水藍色", "青色", "橘黃色", "淡粉色", "薄荷綠", "奶白色", ""};
  return names;
}

const std::vector<std::string>& html_color_list() {
  static const std::vector<std::string> codes{
      "#ff0000", "#ff7b00", "#ffea00", "#09ff00", "#001eff", "#6f00ff", "#0a038a", "#0a6300",
      "#630000", "#00a2ff", "#00ffea", "#ffc800", "#ff91fb", "#91ffbf", "#fff8cc"};
  return codes;
}

std::optional<std::string> color_code_for(std::string_view name) {
  // Only the named entries have codes; the trailing empty name has none.
  const auto& names = color_list();
  const auto& codes = html_color_list();
  // The loop is bounded by the codes, so each names[i] has a partner. "綠色" at index 3 gives
  // "#09ff00".
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (names[i] == name) return codes[i];
  return std::nullopt;
}

}  // namespace ui
