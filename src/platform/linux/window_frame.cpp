/*
 * Climbs the parents reported by XQueryTree from the frame up to the root's child, then reads that
 * window's geometry; any failed query gives none.
 */
#include "platform/window_frame.h"

#include <X11/Xlib.h>

#include <string>

namespace platform {

std::optional<screen_point> frame_position(void* display, const std::string& frame_id) {
  auto* x = static_cast<Display*>(display);
  // Base 0 reads a 0x-prefixed hex id as well as a decimal one.
  Window window = std::stoul(frame_id, nullptr, 0);
  // The window manager may nest its frame; the outermost one is what it places.
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, window, &root, &parent, &children, &count)) return std::nullopt;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    window = parent;
  }
  Window root = 0;
  int left = 0, top = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  // That window's parent is the root, so left and top are screen coordinates.
  if (!XGetGeometry(x, window, &root, &left, &top, &width, &height, &border, &depth)) return std::nullopt;
  return screen_point{left, top};
}

}  // namespace platform
