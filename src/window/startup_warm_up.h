#pragma once
// The toolkit's one-time work on the way to the main window's first frame,
// done while the start pauses so that building the window finds it done: the
// fonts of the window's texts with their glyphs, and the display's colour
// table for pictures. None of it shows. UI thread.
#include <memory>
#include <string>
#include <vector>

namespace tk {
class photo;
}

class startup_warm_up {
 public:
  startup_warm_up(const std::vector<std::string>& button_texts, const std::vector<std::string>& tool_bar_texts);
  // Lets the colour table go: by then the window's own pictures hold it.
  ~startup_warm_up();
  startup_warm_up(const startup_warm_up&) = delete;
  startup_warm_up& operator=(const startup_warm_up&) = delete;

 private:
  std::shared_ptr<tk::photo> pixel_;
  std::string holder_;  // an unmapped label showing `pixel_`
};
