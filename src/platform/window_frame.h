#pragma once
// Where a top-level window's frame stands on the screen, for putting a hidden
// window back where it was. On X11 the toolkit's own record of it goes stale
// (a window the window manager placed itself reads +0+0), so the X server is
// asked; Windows keeps a hidden window's place by itself.
#include <optional>
#include <string>

namespace platform {

struct screen_point {
  int x = 0;
  int y = 0;
};

// `display` is the toolkit's connection to the display and `frame_id` what
// the toolkit reports as the window's frame (`wm frame`). The caller keeps X
// errors away from the process's handler (the window may be going). None
// where nothing needs doing, or when the window is not on the screen.
std::optional<screen_point> frame_position(void* display, const std::string& frame_id);

}  // namespace platform
