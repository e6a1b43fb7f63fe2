/*
 * Creates Arial 10 Tk message widgets, 100 pixels wide; headings are then widened to their
 * measured text.
 */
#include "window/message_widget.h"

#include <string>

#include "tk/call.h"
#include "tk/widgets.h"
#include "window/fixed_window.h"

namespace ui {

std::string make_message(const std::string& parent, const std::string& text) {
  const std::string m = tk::child_path(parent, "message");
  tk::call({"message", m, "-text", text, "-width", "100", "-font", arial_10()});
  return m;
}

std::string make_heading(const std::string& parent, const std::string& text) {
  const std::string m = make_message(parent, text);
  // Measured on the widget's own display; a text needing 120 pixels sets the width to 120, while
  // one needing 80 keeps 100.
  const int needed = std::stoi(tk::call({"font", "measure", arial_10(), "-displayof", m, text}));
  if (needed > 100) tk::call({m, "configure", "-width", std::to_string(needed)});
  return m;
}

}  // namespace ui
