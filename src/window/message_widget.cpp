#include "window/message_widget.h"

#include "tk/call.h"
#include "tk/widgets.h"
#include "window/fixed_window.h"

namespace ui {

std::string make_message(const std::string& parent, const std::string& text) {
  const std::string m = tk::child_path(parent, "message");
  tk::call({"message", m, "-text", text, "-width", "100", "-font", arial_10()});
  return m;
}

}  // namespace ui
