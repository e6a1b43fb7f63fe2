/*
 * Builds the secondary windows' fixed-size toplevel and the shared font description.
 */
#include "window/fixed_window.h"

#include "tk/call.h"
#include "tk/widgets.h"
#include "window/picture.h"

std::string make_fixed_window(const std::string& master, const std::string& title,
                              const std::string& geometry, const std::string& icon_file) {
  std::string window = tk::make_toplevel(master, title, geometry);
  set_window_icon(window, icon_file);
  // This runs after the icon is set, so a throwing icon leaves the window still resizable.
  tk::call({"wm", "resizable", window, "0", "0"});
  return window;
}

const std::string& arial_10() {
  // Built as a two-element Tcl list so the family and the size stay separate words.
  static const std::string font = tk::join_list({"Arial", "10"});
  return font;
}
