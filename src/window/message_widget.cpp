#include "window/message_widget.h"

#include "tk/call.h"
#include "tk/widgets.h"

namespace ui {

std::string make_message(const std::string& parent, const std::string& text) {
  const std::string m = tk::child_path(parent, "message");
  tk::call({"message", m, "-text", text, "-width", "100", "-font", tk::join_list({"Arial", "10"})});
  return m;
}

}  // namespace ui
