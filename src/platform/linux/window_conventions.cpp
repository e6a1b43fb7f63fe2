/*
 * Linux answers: windows grow to their contents; no ICO icons, no native message boxes.
 */
#include "platform/window_conventions.h"

namespace platform {

bool grow_windows_to_fit_contents() { return true; }

bool window_icons_from_ico_files() { return false; }

bool native_message_boxes() { return false; }

}  // namespace platform
