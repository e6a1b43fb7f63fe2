/*
 * Thin helpers over Tk commands issued through call. child_path shares one counter across all
 * parents, so each call yields a new last component, and make_toplevel builds its toplevel path
 * with it. grow_to_fit lets pending layout run, then compares the current geometry with the
 * requested size.
 */
#include "tk/widgets.h"

#include <algorithm>
#include <string>

#include "platform/window_conventions.h"
#include "tk/call.h"

namespace tk {
namespace {
unsigned long next_child = 0;
}

std::string child_path(const std::string& parent, const std::string& base) {
  std::string name = base + std::to_string(++next_child);
  // The root's children get no doubled dot: parent "." with base "top" and counter 3 gives
  // ".top3", while ".top3" with "label" and counter 4 gives ".top3.label4".
  return parent == "." ? "." + name : parent + "." + name;
}

std::string make_toplevel(const std::string& master, const std::string& title,
                          const std::string& geometry) {
  std::string w = child_path(master, "top");
  call({"toplevel", w});
  call({"wm", "title", w, title});
  call({"wm", "geometry", w, geometry});
  return w;
}

void grow_to_fit(const std::string& toplevel) {
  if (!platform::grow_windows_to_fit_contents()) return;
  // Pending geometry work must run first, or reqwidth and reqheight would not yet count contents
  // just added.
  call({"update", "idletasks"});
  // "wm geometry" reads WxH+X+Y.
  const std::string geometry = call({"wm", "geometry", toplevel});
  const auto x = geometry.find('x');
  // The search starts at the 'x'. For "480x320+10+20", x is 3 and plus is 7, giving width 480 and
  // height 320.
  const auto plus = geometry.find_first_of("+-", x);
  int width = std::stoi(geometry.substr(0, x));
  int height = std::stoi(geometry.substr(x + 1, plus - x - 1));
  const int need_width = std::stoi(call({"winfo", "reqwidth", toplevel}));
  const int need_height = std::stoi(call({"winfo", "reqheight", toplevel}));
  // When the requested size already fits, nothing is written, so the geometry stays exactly as it
  // was.
  if (need_width <= width && need_height <= height) return;
  width = std::max(width, need_width);
  height = std::max(height, need_height);
  // Only WxH is set, so the position is left alone. For example, 480x320 with a request of 500x300
  // becomes 500x320.
  call({"wm", "geometry", toplevel, std::to_string(width) + "x" + std::to_string(height)});
}

bool window_exists(const std::string& window) {
  // Tk answers "1" or "0"; any other text counts as not existing.
  return call({"winfo", "exists", window}) == "1";
}

void focus_force(const std::string& window) {
  // The window may have been closed while a box it asked for was up; the
  // action goes on without it.
  if (window_exists(window)) call({"focus", "-force", window});
}

void destroy(const std::string& window) { call({"destroy", window}); }

}  // namespace tk
