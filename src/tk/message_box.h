#pragma once
// Message boxes built per call, each its own window in the toolkit's own box
// look: transient for, centred on and above the window that asked, with the
// keyboard focus and a grab. Boxes open at the same time never replace each
// other; the newest holds the grab and the focus, and when it closes they go
// to the newest one still open, or back to where they were before the boxes.
// When the window a box stands over is destroyed, the box passes to the main
// window (or stands alone while that is hidden) and stays open and answerable.
#include <functional>
#include <string>
#include <vector>

#include "tk/dialogs.h"

namespace tk {

// UI thread. Builds and shows one box over `asker` (a widget path; "" or a
// window that no longer exists means the main window) and returns at once
// with the box's path. `closed` runs on the UI thread once the box is gone,
// however it went.
std::string open_message_box(box_kind kind, const std::string& title, const std::string& text,
                             const std::string& asker, std::function<void()> closed);

// Any thread: shows the box and returns once the user closed it. On the UI
// thread the event loop runs meanwhile; another thread just waits.
void run_message_box(box_kind kind, const std::string& title, const std::string& text,
                     const std::string& asker);

// UI thread, before `owner` is hidden: its boxes stand alone, so they stay
// on the screen (a transient window is hidden with the one it belongs to).
void boxes_stand_alone(const std::string& owner);

// UI thread: the paths of the boxes open now, oldest first.
std::vector<std::string> open_message_boxes();

}  // namespace tk
