/*
 * Keeps the screen position of a window's frame when hide_window withdraws a normally shown
 * window, and show_window moves it back there before deiconifying. The positions live in a map
 * keyed by window path that only the UI thread touches. An entry is used and erased only if the
 * window is still withdrawn when it is shown again.
 */
#include "tk/window_visibility.h"

#include <tk.h>

#include <map>
#include <optional>

#include "platform/window_frame.h"
#include "tk/call.h"
#include "tk/interp.h"
#include "tk/message_box.h"

namespace tk {
namespace {

std::map<std::string, platform::screen_point> hidden_at;  // UI thread: window -> its frame's place

std::optional<platform::screen_point> frame_position(const std::string& window) {
  Tk_Window tkwin = Tk_NameToWindow(interp(), window.c_str(), Tk_MainWindow(interp()));
  // A path Tk does not know gives no position, and the window is then hidden without an entry.
  if (!tkwin) return std::nullopt;
  const std::string frame = call({"wm", "frame", window});
  // An X error here (the frame just went) must not reach the process's handler.
  Tk_ErrorHandler quiet = Tk_CreateErrorHandler(Tk_Display(tkwin), -1, -1, -1, nullptr, nullptr);
  std::optional<platform::screen_point> at = platform::frame_position(Tk_Display(tkwin), frame);
  Tk_DeleteErrorHandler(quiet);
  return at;
}

}  // namespace

void hide_window(const std::string& window) {
  // Only a normally mapped window has a frame position worth keeping; an iconic one leaves any
  // earlier entry in place.
  if (call({"wm", "state", window}) == "normal") {
    if (const auto at = frame_position(window)) hidden_at[window] = *at;
  }
  boxes_stand_alone(window);
  call({"wm", "withdraw", window});
}

void show_window(const std::string& window) {
  const auto it = hidden_at.find(window);
  // When the window is not withdrawn, the entry is kept for a later show.
  if (it != hidden_at.end() && call({"wm", "state", window}) == "withdrawn") {
    // "+X+Y" moves without resizing: the point (120, 80) becomes "+120+80".
    call({"wm", "geometry", window, "+" + std::to_string(it->second.x) + "+" + std::to_string(it->second.y)});
    hidden_at.erase(it);
  }
  call({"wm", "deiconify", window});
  call({"raise", window});
}

}  // namespace tk
