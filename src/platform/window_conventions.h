#pragma once
// How the toolkit's windows differ between the two systems.
namespace platform {

// The secondary windows have fixed sizes chosen for the Windows default font.
// Linux fonts are wider, so there a window grows to what its contents ask;
// on Windows the sizes stay as given.
bool grow_windows_to_fit_contents();

// Windows takes a window icon straight from its ICO file (wm iconbitmap);
// X11 has no use for the file, so there the picture is decoded and handed
// over as a photo (wm iconphoto).
bool window_icons_from_ico_files();

// Windows has native message boxes and choosers, which come to the front by
// themselves and never share a window; on X11 the program builds a box of
// its own per call, over the window that asked (tk/message_box.h).
bool native_message_boxes();

}  // namespace platform
