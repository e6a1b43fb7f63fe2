#pragma once
// Hiding a top-level window and showing it again where it was. A window
// manager places a window that is mapped again as it places a new one, so
// the position it had is given back explicitly.
#include <string>

namespace tk {

// UI thread. Remembers where the window stands, lets its message boxes stand
// alone (they stay up) and withdraws it.
void hide_window(const std::string& window);

// UI thread. Shows the window again, at the place it had when it was hidden,
// raised above the others.
void show_window(const std::string& window);

}  // namespace tk
