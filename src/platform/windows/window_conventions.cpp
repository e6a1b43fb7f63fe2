/*
 * Fixed Windows answers: no growing to fit, .ico window icons, native message boxes.
 */
#include "platform/window_conventions.h"

namespace platform {

bool grow_windows_to_fit_contents() { return false; }

bool window_icons_from_ico_files() { return true; }

bool native_message_boxes() { return true; }

}  // namespace platform
