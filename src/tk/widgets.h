#pragma once
// Small helpers shared by every window.
#include <string>

namespace tk {

// A new unique path for a child of `parent` ("." for the root window).
std::string child_path(const std::string& parent, const std::string& base);

// A new toplevel over `master` with a title and a geometry.
std::string make_toplevel(const std::string& master, const std::string& title,
                          const std::string& geometry);

// Fixed window sizes were chosen for the smaller Windows default font; with
// the X11 fonts a window's contents may need more room. Grows the toplevel
// (never shrinks it) so that nothing it holds is cut off. On Windows, where
// the sizes were made for its font, the size stays as given.
void grow_to_fit(const std::string& toplevel);

bool window_exists(const std::string& window);
// Gives the window the keyboard focus; nothing when it no longer exists.
void focus_force(const std::string& window);
void destroy(const std::string& window);

}  // namespace tk
