#include "tk/window_visibility.h"

#include <map>

#include "tk/call.h"
#include "tk/message_box.h"

namespace tk {
namespace {

std::map<std::string, std::string> hidden_at;  // UI thread: window -> "+X+Y"

// "+X+Y" of a geometry "WxH+X+Y" (either sign may be "-" for a window partly
// off the screen).
std::string position_of(const std::string& geometry) {
  const auto at = geometry.find_first_of("+-");
  return at == std::string::npos ? "" : geometry.substr(at);
}

}  // namespace

void hide_window(const std::string& window) {
  if (call({"wm", "state", window}) == "normal") hidden_at[window] = position_of(call({"wm", "geometry", window}));
  boxes_stand_alone(window);
  call({"wm", "withdraw", window});
}

void show_window(const std::string& window) {
  const auto it = hidden_at.find(window);
  if (it != hidden_at.end() && call({"wm", "state", window}) == "withdrawn") {
    if (!it->second.empty()) call({"wm", "geometry", window, it->second});
    hidden_at.erase(it);
  }
  call({"wm", "deiconify", window});
  call({"raise", window});
}

}  // namespace tk
