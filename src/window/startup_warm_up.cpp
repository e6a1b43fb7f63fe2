#include "window/startup_warm_up.h"

#include <cstdint>
#include <exception>

#include "tk/call.h"
#include "tk/photo.h"
#include "tk/widgets.h"
#include "window/image_button.h"

startup_warm_up::startup_warm_up(const std::vector<std::string>& button_texts,
                                 const std::vector<std::string>& tool_bar_texts) {
  prepare_image_button_texts(button_texts);
  for (const std::string& text : tool_bar_texts) tk::call({"font", "measure", "TkDefaultFont", text});
  // A picture shown on a display makes the display's colour table; a label
  // never placed is never mapped.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  pixel_ = std::make_shared<tk::photo>(1, 1, white);
  holder_ = tk::child_path(".", "startup_warm_up");
  tk::call({"label", holder_, "-image", pixel_->name()});
}

startup_warm_up::~startup_warm_up() {
  try {
    if (tk::window_exists(holder_)) tk::destroy(holder_);
  } catch (const std::exception&) {
    // The toolkit is going away with everything in it.
  }
}
