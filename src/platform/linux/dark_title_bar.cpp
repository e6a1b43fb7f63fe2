#include "platform/dark_title_bar.h"

namespace platform {

bool set_dark_title_bar(const std::string&) {
  // X11 window managers offer no such request; the title bar is theirs.
  return false;
}

}  // namespace platform
