#pragma once
// What every secondary window shares: a toplevel over its master with a
// title, a size, an icon, and no resizing. A failing icon ends the building
// with the titled, sized window left on screen.
#include <string>

std::string make_fixed_window(const std::string& master, const std::string& title,
                              const std::string& geometry, const std::string& icon_file);

// The font the windows use where they set one: ("Arial", 10).
const std::string& arial_10();
