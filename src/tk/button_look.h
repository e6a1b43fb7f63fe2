#pragma once
// Buttons with a colour of their own: X11 Tk greys a button under the mouse,
// while on the platform the program was drawn for such a button keeps its
// colour. Sets the active colours to the button's normal ones.
#include <string>

namespace tk {

void keep_colours_under_mouse(const std::string& button);

}  // namespace tk
