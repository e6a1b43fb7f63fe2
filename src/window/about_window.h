#pragma once
// The About window: the program icon at 230 x 230 beside the About text.
#include <memory>
#include <string>

class corvane;
namespace tk {
class photo;
}

namespace ui {

struct about_widgets {
  std::string about;         // the toplevel
  std::string label;         // the picture label
  std::string about_layout;  // the text label
};

// Builds one About window and returns at once. A failure while building ends
// it where it happened, leaving the window with what was already made.
about_widgets build_about_window(corvane& program);

}  // namespace ui
