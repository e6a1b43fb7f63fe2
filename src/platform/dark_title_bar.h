#pragma once
// Dark title bar of the main window. Windows asks the Desktop Window Manager;
// Linux has no such library, so the step does nothing there.
#include <string>

namespace platform {

// `window_id` is what the toolkit reports for the root window (winfo id).
// Returns false when the window manager library is not available.
bool set_dark_title_bar(const std::string& window_id);

}  // namespace platform
